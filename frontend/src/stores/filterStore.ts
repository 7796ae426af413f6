// The asset filters (nature, risk, liquidity), the search text and the sort order. Saved: the three
// lists and the sort order. A saved list that is missing, not a list or empty loads as the full
// list, so an empty selection never survives a reload.
import { create } from 'zustand';
import { persist } from 'zustand/middleware';

import type { AssetLiquidity, AssetNature, AssetRisk } from '../api/types';
import { savedStore } from './persisted';

export const ALL_NATURES: readonly AssetNature[] = ['asset', 'liability'];
export const ALL_RISKS: readonly AssetRisk[] = ['low', 'medium', 'high'];
export const ALL_LIQUIDITIES: readonly AssetLiquidity[] = ['very_high', 'high', 'medium', 'low'];

export interface FilterState {
  searchQuery: string;
  filterNature: AssetNature[];
  filterRisk: AssetRisk[];
  filterLiquidity: AssetLiquidity[];
  isFilterOpen: boolean;
  assetSortOrder: string;
  setSearchQuery: (query: string) => void;
  toggleNature: (value: AssetNature) => void;
  toggleRisk: (value: AssetRisk) => void;
  toggleLiquidity: (value: AssetLiquidity) => void;
  selectAllFilters: () => void;
  resetFilters: () => void;
  resetFiltersAndSearch: () => void;
  setIsFilterOpen: (open: boolean) => void;
  setAssetSortOrder: (order: string) => void;
}

const fullLists = () => ({
  filterNature: [...ALL_NATURES],
  filterRisk: [...ALL_RISKS],
  filterLiquidity: [...ALL_LIQUIDITIES],
});

// Removes the value when present, else appends it.
function toggled<T>(list: T[], value: T): T[] {
  return list.includes(value) ? list.filter((item) => item !== value) : [...list, value];
}

// The known values of a saved list, or the full list when that leaves none.
function loadedList<T extends string>(stored: unknown, all: readonly T[]): T[] {
  const known = Array.isArray(stored) ? stored.filter((value): value is T => all.includes(value as T)) : [];
  return known.length > 0 ? known : [...all];
}

const persistence = savedStore<FilterState>('zantel-filter-storage', {
  filterNature: Array.isArray,
  filterRisk: Array.isArray,
  filterLiquidity: Array.isArray,
  assetSortOrder: (value) => typeof value === 'string',
});

export const filterStore = create<FilterState>()(
  persist(
    (set) => ({
      searchQuery: '',
      ...fullLists(),
      isFilterOpen: false,
      assetSortOrder: 'none',
      setSearchQuery: (searchQuery) => set({ searchQuery }),
      toggleNature: (value) => set((state) => ({ filterNature: toggled(state.filterNature, value) })),
      toggleRisk: (value) => set((state) => ({ filterRisk: toggled(state.filterRisk, value) })),
      toggleLiquidity: (value) => set((state) => ({ filterLiquidity: toggled(state.filterLiquidity, value) })),
      selectAllFilters: () => set(fullLists()),
      resetFilters: () => set(fullLists()),
      resetFiltersAndSearch: () => set({ ...fullLists(), searchQuery: '' }),
      setIsFilterOpen: (isFilterOpen) => set({ isFilterOpen }),
      setAssetSortOrder: (assetSortOrder) => set({ assetSortOrder }),
    }),
    {
      ...persistence,
      merge: (stored, current) => {
        const laid = persistence.merge!(stored, current);
        const saved = (typeof stored === 'object' && stored !== null ? stored : {}) as Record<string, unknown>;
        return {
          ...laid,
          filterNature: loadedList(saved.filterNature, ALL_NATURES),
          filterRisk: loadedList(saved.filterRisk, ALL_RISKS),
          filterLiquidity: loadedList(saved.filterLiquidity, ALL_LIQUIDITIES),
        };
      },
    },
  ),
);
