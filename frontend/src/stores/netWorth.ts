// The sidebar's net worth from the loaded asset tree.
import { useEffect, useMemo } from 'react';

import { assetValue, isLiability } from '../api/assetValue';
import type { Asset, Institution } from '../api/types';
import { assetTreeStore, fetchWholeTree } from './assetTreeStore';

export interface NetWorthSummary {
  netWorth: number;
  totalAssets: number;
  totalLiabilities: number;
  assetCount: number;
  institutionCount: number;
}

// Archived assets count too. An asset without a base value counts its own market value.
export function summarizeNetWorth(assets: Asset[], institutions: Institution[]): NetWorthSummary {
  let totalAssets = 0;
  let totalLiabilities = 0;
  let assetCount = 0;
  for (const asset of assets) {
    const value = assetValue(asset);
    if (isLiability(asset)) {
      totalLiabilities += value;
    } else {
      totalAssets += value;
      assetCount += 1;
    }
  }
  return {
    netWorth: totalAssets - totalLiabilities,
    totalAssets,
    totalLiabilities,
    assetCount,
    institutionCount: institutions.length,
  };
}

// Loads the institutions and their trees again at every new `dataVersion` (so an institution added
// after the first load counts too) and summarises what is loaded.
export function useNetWorthSummary(): NetWorthSummary {
  const institutions = assetTreeStore((state) => state.institutions);
  const assets = assetTreeStore((state) => state.assets);
  const dataVersion = assetTreeStore((state) => state.dataVersion);

  useEffect(() => {
    void fetchWholeTree();
  }, [dataVersion]);

  return useMemo(() => summarizeNetWorth(Object.values(assets).flat(), institutions), [assets, institutions]);
}
