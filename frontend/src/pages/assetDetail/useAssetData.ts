// The asset detail page's loads: each runs again on a new asset id, refresh counter or data version
// and applies only its newest reply.
import { useState } from 'react';

import { getAsset, getAssetSnapshots, getAssetXirr } from '../../api/commandApi';
import type { Asset, AssetSnapshot } from '../../api/types';
import { useFreshLoad } from '../../hooks/useFreshLoad';
import { dataVersionStore } from '../../stores/dataVersion';

const byDate = (a: AssetSnapshot, b: AssetSnapshot) =>
  a.snapshot_date < b.snapshot_date ? -1 : a.snapshot_date > b.snapshot_date ? 1 : 0;

// The asset, or 'missing' when the call fails or finds none.
export function useAsset(id: string, refresh: number): Asset | null | 'missing' {
  const dataVersion = dataVersionStore((state) => state.dataVersion);
  const [asset, setAsset] = useState<Asset | null | 'missing'>(null);
  useFreshLoad(
    () => getAsset(id),
    (reply) => setAsset(reply ?? 'missing'),
    () => setAsset('missing'),
    [id, refresh, dataVersion],
  );
  return asset;
}

export function useAssetXirr(id: string, refresh: number): { xirr: number | null; loading: boolean } {
  const dataVersion = dataVersionStore((state) => state.dataVersion);
  const [state, setState] = useState<{ xirr: number | null; loading: boolean }>({ xirr: null, loading: true });
  useFreshLoad(
    () => {
      setState((held) => ({ ...held, loading: true }));
      return getAssetXirr(id);
    },
    (xirr) => setState({ xirr: typeof xirr === 'number' ? xirr : null, loading: false }),
    (error) => {
      console.error('Failed to fetch XIRR:', error);
      setState({ xirr: null, loading: false });
    },
    [id, refresh, dataVersion],
  );
  return state;
}

// Oldest first; an empty list when the call fails.
export function useAssetSnapshots(id: string, refresh: number): AssetSnapshot[] {
  const dataVersion = dataVersionStore((state) => state.dataVersion);
  const [snapshots, setSnapshots] = useState<AssetSnapshot[]>([]);
  useFreshLoad(
    () => getAssetSnapshots(id),
    (reply) => setSnapshots([...reply].sort(byDate)),
    (error) => {
      console.error('Failed to fetch snapshots:', error);
      setSnapshots([]);
    },
    [id, refresh, dataVersion],
  );
  return snapshots;
}
