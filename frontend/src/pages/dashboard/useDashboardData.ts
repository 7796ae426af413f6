// The dashboard's valuations: the ledger's query (read again after every change), with its failure and
// a retry.
import { useEffect } from 'react';

import { useAllValuations } from '../../api/assetTreeQueries';
import type { AssetSnapshot } from '../../api/types';

const NONE: AssetSnapshot[] = [];

export function useDashboardSnapshots(): { snapshots: AssetSnapshot[]; failed: boolean; retry: () => void } {
  const valuations = useAllValuations();
  useEffect(() => {
    if (valuations.error) console.error('Failed to fetch snapshots for dashboard:', valuations.error);
  }, [valuations.error]);
  return {
    snapshots: valuations.data ?? NONE,
    failed: valuations.isError,
    retry: () => void valuations.refetch(),
  };
}
