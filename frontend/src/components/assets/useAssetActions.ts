// The actions that change the institution, category and asset tree: their commands one after the
// other, then the portfolio queries marked stale and a success toast. A refused command is shown
// as an error toast in the user's language and logged with its own text; the action then stops there and yields false (or
// null for a creation), so a dialog keeps its input and a batch its selection.
import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';

import * as commandApi from '../../api/commandApi';
import { pageLog } from '../../api/pageLog';
import { useInvalidatePortfolio, usePortfolioOverview } from '../../api/portfolioQueries';
import type {
  Asset,
  AssetSent,
  AssetLiquidity,
  AssetNature,
  AssetRisk,
  InstitutionType,
  PortfolioOverview,
} from '../../api/types';
import { errorText } from '../../lib/errorText';
import { newId } from '../../lib/newId';
import { refusalText } from '../../lib/refusalText';
import type { InstitutionRecord } from '../../stores/assetDialogStore';
import { currencyStore } from '../../stores/currencyStore';

export interface NewAssetForm {
  categoryId: string;
  name: string;
  currency: string;
  nature: AssetNature;
  liquidity: AssetLiquidity;
  risk: AssetRisk;
}

export function newAssetRecord(id: string, form: NewAssetForm): AssetSent {
  return {
    id,
    category_id: form.categoryId,
    name: form.name,
    currency: form.currency,
    current_quantity: 0,
    current_unit_price: 1,
    current_market_value: 0,
    current_base_market_value: 0,
    status: 'active',
    nature: form.nature,
    liquidity: form.liquidity,
    risk: form.risk,
    tags: [],
    adjusted_cost_basis: 0,
    adjusted_cost_basis_base: 0,
  };
}

// A received asset as update_asset reads it back: a figure written as null (not finite) is no number
// the command takes, so one of the three it compares refuses the update and another is left out.
export function sendable(asset: Asset): AssetSent {
  const { current_quantity, current_unit_price, current_market_value } = asset;
  if (current_quantity === null || current_unit_price === null || current_market_value === null) {
    throw new Error('a figure of the asset is not a number');
  }
  const left = (figure: number | null) => figure ?? undefined;
  return {
    ...asset,
    current_quantity,
    current_unit_price,
    current_market_value,
    current_base_market_value: left(asset.current_base_market_value),
    adjusted_cost_basis: left(asset.adjusted_cost_basis),
    adjusted_cost_basis_base: left(asset.adjusted_cost_basis_base),
    realized_pnl: left(asset.realized_pnl),
    realized_pnl_base: left(asset.realized_pnl_base),
    cumulative_invested: left(asset.cumulative_invested),
    cumulative_invested_base: left(asset.cumulative_invested_base),
    cumulative_withdrawn: left(asset.cumulative_withdrawn),
    cumulative_withdrawn_base: left(asset.cumulative_withdrawn_base),
  };
}

function reportFailure(error: unknown): void {
  toast.error(refusalText(error));
  void pageLog.error(errorText(error));
}

export function buildAssetActions(
  overview: PortfolioOverview | undefined,
  invalidate: () => Promise<void>,
  success: (key: string) => void,
) {
  // Runs `work`, marks the portfolio stale and shows `key`'s toast: true, or false once the failure is
  // reported.
  const change = async (work: () => Promise<unknown>, key: string | null) => {
    try {
      await work();
      void invalidate();
      if (key) success(key);
      return true;
    } catch (error) {
      reportFailure(error);
      return false;
    }
  };
  // The same for a record made under a new id: the id, or null.
  const creation = (work: (id: string) => Promise<unknown>, key: string) => {
    const id = newId();
    return change(() => work(id), key).then((made) => (made ? id : null));
  };

  // Fails with the command's text, "asset not found", or when a figure of the stored asset is no number.
  const patch = async (id: string, changes: Partial<AssetSent>) => {
    const stored = await commandApi.getAsset(id);
    if (!stored) throw new Error('asset not found');
    await commandApi.updateAsset({ ...sendable(stored), ...changes, id });
  };

  const actions = {
    createInstitution: (name: string, type: InstitutionType) =>
      creation(
        (id) =>
          commandApi.createInstitution({
            id,
            name,
            institution_type: type,
            sort_order: overview?.institutions.length ?? 0,
            is_visible: true,
          }),
        'assets.institution.createSuccess',
      ),
    saveInstitution: (record: InstitutionRecord) =>
      change(() => commandApi.updateInstitution(record), 'assets.institution.updateSuccess'),
    removeInstitution: (id: string) =>
      change(() => commandApi.deleteInstitution(id), 'assets.institution.deleteSuccess'),
    createCategory: (institutionId: string, name: string) =>
      creation((id) => {
        const siblings =
          overview?.categories.filter((category) => category.institutionId === institutionId).length ?? 0;
        return commandApi.createCategory({ id, institution_id: institutionId, name, sort_order: siblings });
      }, 'assets.category.createSuccess'),
    saveCategory: (category: { id: string; institution_id: string; name: string; sort_order: number }) =>
      change(() => commandApi.updateCategory(category), 'assets.category.updateSuccess'),
    removeCategory: (id: string) => change(() => commandApi.deleteCategory(id), 'assets.category.deleteSuccess'),
    moveCategory: async (categoryId: string, institutionId: string) => {
      const category = overview?.categories.find((candidate) => candidate.id === categoryId);
      if (!category) return false;
      return change(
        () =>
          commandApi.updateCategory({
            id: category.id,
            institution_id: institutionId,
            name: category.name,
            sort_order: category.sortOrder,
          }),
        'assets.category.moveSuccess',
      );
    },
    createAsset: (form: NewAssetForm) =>
      creation(async (id) => {
        await commandApi.createAsset(newAssetRecord(id, form));
        if (!currencyStore.getState().baseCurrency) {
          // a base currency stored meanwhile refuses this; the asset stands either way
          await commandApi.setBaseCurrency(form.currency).catch(() => undefined);
        }
      }, 'assets.asset.createSuccess'),
    patchAsset: (id: string, changes: Partial<AssetSent>) => change(() => patch(id, changes), null),
    setAssetStatus: (id: string, status: 'active' | 'archived') =>
      change(
        () => patch(id, { status }),
        status === 'archived' ? 'assets.asset.archivedSuccess' : 'assets.asset.restoredSuccess',
      ),
    moveAsset: (id: string, categoryId: string) =>
      change(() => patch(id, { category_id: categoryId }), 'assets.asset.moveSuccess'),
    removeAsset: (id: string) => change(() => commandApi.deleteAsset(id), 'assets.asset.deleteSuccess'),
  };
  return actions;
}

export type AssetActions = ReturnType<typeof buildAssetActions>;

export function useAssetActions(): AssetActions {
  const { t } = useTranslation();
  const { data: overview } = usePortfolioOverview();
  const invalidate = useInvalidatePortfolio();
  return useMemo(
    () => buildAssetActions(overview, invalidate, (key) => toast.success(t(key))),
    [overview, invalidate, t],
  );
}
