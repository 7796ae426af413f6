// The sidebar's net worth from the loaded asset tree.
import { useMemo } from 'react';

import { assetValue, isLiability } from '../api/assetValue';
import { EMPTY_TREE, treeAssets, useAssetTree } from '../api/assetTreeQueries';
import type { Asset, Institution } from '../api/types';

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

// The tree is read again after every change (so an institution added after the first load counts too).
export function useNetWorthSummary(): NetWorthSummary {
  const { data: tree = EMPTY_TREE } = useAssetTree();
  return useMemo(() => summarizeNetWorth(treeAssets(tree), tree.institutions), [tree]);
}
