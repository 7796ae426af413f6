// Which asset-tree dialog is open, and for what (in memory).
import { create } from 'zustand';

import type { Institution } from '../api/types';
import type { HoldingItem } from '../pages/assets/holdings';

// An institution as an edit sends it back (its icon included, so saving never erases it).
export type InstitutionRecord = Institution;

export interface CategoryRecord {
  id: string;
  institutionId: string;
  name: string;
  sortOrder: number;
}

interface Fields {
  addInstitutionOpen: boolean;
  editInstitution: InstitutionRecord | null;
  addCategoryInstitutionId: string | null;
  editCategory: CategoryRecord | null;
  moveCategory: CategoryRecord | null;
  assetForm: { categoryId: string | null } | null;
  editAsset: HoldingItem | null;
  moveAssetIds: string[] | null;
}

interface AssetDialogState extends Fields {
  openAddInstitution: () => void;
  openEditInstitution: (record: InstitutionRecord) => void;
  openAddCategory: (institutionId: string) => void;
  openEditCategory: (category: CategoryRecord) => void;
  openMoveCategory: (category: CategoryRecord) => void;
  openAddAsset: (categoryId: string | null) => void;
  openEditAsset: (item: HoldingItem) => void;
  openMoveAssets: (ids: string[]) => void;
  // Ends the institution or category dialog: back to the new-asset form when it was opened from
  // there (the form offers them when there is no category to choose), else everything closed.
  closeStep: () => void;
  closeAll: () => void;
}

const CLOSED: Fields = {
  addInstitutionOpen: false,
  editInstitution: null,
  addCategoryInstitutionId: null,
  editCategory: null,
  moveCategory: null,
  assetForm: null,
  editAsset: null,
  moveAssetIds: null,
};

export const assetDialogStore = create<AssetDialogState>()((set) => ({
  ...CLOSED,
  openAddInstitution: () => set({ addInstitutionOpen: true }),
  openEditInstitution: (editInstitution) => set({ editInstitution }),
  openAddCategory: (addCategoryInstitutionId) => set({ addCategoryInstitutionId }),
  openEditCategory: (editCategory) => set({ editCategory }),
  openMoveCategory: (moveCategory) => set({ moveCategory }),
  openAddAsset: (categoryId) => set({ assetForm: { categoryId } }),
  openEditAsset: (editAsset) => set({ editAsset }),
  openMoveAssets: (moveAssetIds) => set({ moveAssetIds }),
  closeStep: () =>
    set((state) => (state.assetForm ? { addInstitutionOpen: false, addCategoryInstitutionId: null } : CLOSED)),
  closeAll: () => set(CLOSED),
}));
