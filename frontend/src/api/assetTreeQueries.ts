// The asset tree (institutions, each one's categories, each category's assets), every asset and every
// valuation as cached queries. Nothing goes stale by age: "db://changed" marks every query stale
// (useDbChangedBridge), so a mounted screen reads again and the others at their next mount; screens that
// ask at the same time share one load. A failure is shown at once (the screens offer a retry).
import { useQuery } from '@tanstack/react-query';

import { getAllAssets, getAllSnapshots, getAssetsByCategory, getCategories, getInstitutions } from './commandApi';
import type { Asset, AssetCategory, Institution } from './types';

export interface AssetTree {
  institutions: Institution[];
  // institution id -> its categories
  categories: Record<string, AssetCategory[]>;
  // category id -> its assets
  assets: Record<string, Asset[]>;
  // false when a list failed to load (and is missing)
  complete: boolean;
}

export const EMPTY_TREE: AssetTree = { institutions: [], categories: {}, assets: {}, complete: true };

export const assetTreeKeys = {
  all: ['asset-tree'] as const,
  whole: () => ['asset-tree', 'whole'] as const,
  allAssets: () => ['asset-tree', 'all-assets'] as const,
  valuations: () => ['valuations', 'all'] as const,
};

// Each institution's categories as soon as the list answers, each category's assets as soon as its
// institution's list does (the loading page asked for the same calls, in the same order). A list that
// fails is left out and the tree marked incomplete, the rest is shown; the next screen to ask reads again.
async function loadAssetTree(): Promise<AssetTree> {
  const tree: AssetTree = { institutions: await getInstitutions(), categories: {}, assets: {}, complete: true };
  const failed = (what: string) => (error: unknown) => {
    console.error(`Failed to fetch ${what}`, error);
    tree.complete = false;
  };
  const loadAssets = (categoryId: string) =>
    getAssetsByCategory(categoryId).then((assets) => {
      tree.assets[categoryId] = assets;
    }, failed('assets'));
  await Promise.all(
    tree.institutions.map((institution) =>
      getCategories(institution.id).then(async (categories) => {
        tree.categories[institution.id] = categories;
        await Promise.all(categories.map((category) => loadAssets(category.id)));
      }, failed('categories')),
    ),
  );
  return tree;
}

const HELD = { staleTime: Infinity, retry: false } as const;

export const assetTreeQuery = {
  queryKey: assetTreeKeys.whole(),
  queryFn: loadAssetTree,
  ...HELD,
  staleTime: ({ state }: { state: { data?: AssetTree } }) => (state.data?.complete === false ? 0 : Infinity),
};
// A large ledger takes seconds to arrive and to read: the dashboard and the ledger share one answer.
export const valuationsQuery = { queryKey: assetTreeKeys.valuations(), queryFn: getAllSnapshots, ...HELD };

export const useAssetTree = () => useQuery(assetTreeQuery);
export const useAllValuations = () => useQuery(valuationsQuery);
export const useAllAssets = (enabled: boolean) =>
  useQuery({ queryKey: assetTreeKeys.allAssets(), queryFn: getAllAssets, enabled, ...HELD });

// The tree's assets, walked from the institutions down as the page shows them.
export function treeAssets(tree: AssetTree): Asset[] {
  return tree.institutions.flatMap((institution) =>
    (tree.categories[institution.id] ?? []).flatMap((category) => tree.assets[category.id] ?? []),
  );
}
