// One asset's record, XIRR and valuations as cached queries under the asset's key. Nothing goes stale by
// age: "db://changed" marks every query stale (useDbChangedBridge), and the asset's own page marks its
// asset's stale after a save or a delete, so what is mounted reads again. The valuation history and the
// performance card share one load. A failure is shown at once, not retried.
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback } from 'react';

import { getAsset, getAssetSnapshots, getAssetXirr } from './commandApi';
import type { Asset, AssetSnapshot } from './types';

export const assetKeys = {
  all: ['asset'] as const,
  one: (id: string) => ['asset', id] as const,
  record: (id: string) => ['asset', id, 'record'] as const,
  xirr: (id: string) => ['asset', id, 'xirr'] as const,
  valuations: (id: string) => ['asset', id, 'valuations'] as const,
};

const HELD = { staleTime: Infinity, retry: false } as const;

// The load's failure, written to the console once however many screens read it.
const logged =
  <T>(what: string, load: () => Promise<T>) =>
  () =>
    load().catch((error: unknown) => {
      console.error(`Failed to fetch ${what}:`, error);
      throw error;
    });

// The asset, null while it loads, or 'missing' when the call fails or finds none.
export function useAsset(id: string): Asset | null | 'missing' {
  const { data, isError } = useQuery({ queryKey: assetKeys.record(id), queryFn: () => getAsset(id), ...HELD });
  if (isError || data === null) return 'missing';
  return data ?? null;
}

// loading: while a load runs, also a reload of a held figure; xirr: null when none applies or the call failed.
export function useAssetXirr(id: string): { xirr: number | null; loading: boolean } {
  const { data, isError, isFetching } = useQuery({
    queryKey: assetKeys.xirr(id),
    queryFn: logged('XIRR', () => getAssetXirr(id)),
    ...HELD,
  });
  return { xirr: isError || typeof data !== 'number' ? null : data, loading: isFetching };
}

const byDate = (a: AssetSnapshot, b: AssetSnapshot) =>
  a.snapshot_date < b.snapshot_date ? -1 : a.snapshot_date > b.snapshot_date ? 1 : 0;
const oldestFirst = (valuations: AssetSnapshot[]) => [...valuations].sort(byDate);
const NONE: AssetSnapshot[] = [];

// The asset's valuations in the order stored (newest first), or oldest first; none until they load.
export function useAssetValuations(id: string, order: 'stored' | 'oldest-first' = 'stored'): AssetSnapshot[] {
  const { data } = useQuery({
    queryKey: assetKeys.valuations(id),
    queryFn: logged('snapshots', () => getAssetSnapshots(id)),
    select: order === 'oldest-first' ? oldestFirst : undefined,
    ...HELD,
  });
  return data ?? NONE;
}

// Marks every query of one asset stale; mounted ones reload at once.
export function useInvalidateAsset(): (id: string) => Promise<void> {
  const client = useQueryClient();
  return useCallback((id: string) => client.invalidateQueries({ queryKey: assetKeys.one(id) }), [client]);
}
