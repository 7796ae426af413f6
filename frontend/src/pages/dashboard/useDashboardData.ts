// The dashboard's loads: the institution list and every institution's tree again at each data
// version (so an institution made elsewhere counts), and all valuations, whose newest reply wins.
import { useEffect, useState } from 'react';

import type { AssetSnapshot } from '../../api/types';
import { useFreshLoad } from '../../hooks/useFreshLoad';
import { loadAllSnapshots } from '../../stores/allSnapshots';
import { assetTreeStore, fetchWholeTree } from '../../stores/assetTreeStore';

export function useDashboardTree(): boolean {
  const dataVersion = assetTreeStore((state) => state.dataVersion);
  const [firstLoaded, setFirstLoaded] = useState(false);
  useEffect(() => {
    void fetchWholeTree().then(() => setFirstLoaded(true));
  }, [dataVersion]);
  return firstLoaded;
}

export function useDashboardSnapshots(): { snapshots: AssetSnapshot[]; failed: boolean; retry: () => void } {
  const dataVersion = assetTreeStore((state) => state.dataVersion);
  const [snapshots, setSnapshots] = useState<AssetSnapshot[]>([]);
  const [failed, setFailed] = useState(false);
  const [retries, setRetries] = useState(0);
  useFreshLoad(
    () => {
      setFailed(false);
      return loadAllSnapshots();
    },
    setSnapshots,
    (error) => {
      console.error('Failed to fetch snapshots for dashboard:', error);
      setFailed(true);
    },
    [dataVersion, retries],
  );
  return { snapshots, failed, retry: () => setRetries((count) => count + 1) };
}
