// The assets screens' view: grouping or table, density, which assets (active or archived), and the
// batch selection (not saved).
import { create } from 'zustand';
import { persist } from 'zustand/middleware';

import { isOneOf, savedStore } from './persisted';

export type ViewMode = 'group' | 'table';
export type Density = 'comfortable' | 'compact';
export type AssetScope = 'active' | 'archived';

export interface AssetsViewState {
  viewMode: ViewMode;
  density: Density;
  batchMode: boolean;
  selectedIds: string[];
  assetScope: AssetScope;
  setViewMode: (mode: ViewMode) => void;
  setDensity: (density: Density) => void;
  setBatchMode: (on: boolean) => void;
  setAssetScope: (scope: AssetScope) => void;
  toggleSelected: (id: string) => void;
  selectMany: (ids: string[], add: boolean) => void;
  clearSelection: () => void;
}

export const assetsViewStore = create<AssetsViewState>()(
  persist(
    (set) => ({
      viewMode: 'group',
      density: 'comfortable',
      batchMode: false,
      selectedIds: [],
      assetScope: 'active',
      setViewMode: (viewMode) => set({ viewMode }),
      setDensity: (density) => set({ density }),
      // Switching on keeps the selection, switching off clears it.
      setBatchMode: (on) => set((state) => ({ batchMode: on, selectedIds: on ? state.selectedIds : [] })),
      setAssetScope: (assetScope) => set({ assetScope, batchMode: false, selectedIds: [] }),
      toggleSelected: (id) =>
        set((state) => ({
          selectedIds: state.selectedIds.includes(id)
            ? state.selectedIds.filter((selected) => selected !== id)
            : [...state.selectedIds, id],
        })),
      selectMany: (ids, add) =>
        set((state) => {
          if (!add) return { selectedIds: state.selectedIds.filter((id) => !ids.includes(id)) };
          return { selectedIds: [...new Set([...state.selectedIds, ...ids])] };
        }),
      clearSelection: () => set({ selectedIds: [], batchMode: false }),
    }),
    savedStore<AssetsViewState>('zantel-assets-view', {
      viewMode: isOneOf<ViewMode>('group', 'table'),
      density: isOneOf<Density>('comfortable', 'compact'),
      assetScope: isOneOf<AssetScope>('active', 'archived'),
    }),
  ),
);
