// The actions that change the institution, category and asset tree: their commands one after the
// other, then the portfolio queries marked stale and a success toast. A refused command is shown
// as an error toast with its text and logged; the action then stops there and yields false (or
// null for a creation), so a dialog keeps its input and a batch its selection.
import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';

import * as commandApi from '../../api/commandApi';
import { pageLog } from '../../api/pageLog';
import { useInvalidatePortfolio, usePortfolioOverview } from '../../api/portfolioQueries';
import type { Asset, AssetLiquidity, AssetNature, AssetRisk, PortfolioOverview } from '../../api/types';
import { errorText } from '../../lib/errorText';
import { newId } from '../../lib/newId';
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

export function newAssetRecord(id: string, form: NewAssetForm): Asset {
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

function reportFailure(error: unknown): void {
  const text = errorText(error);
  toast.error(text);
  void pageLog.error(text);
}

// The result of `work`, or `failed` once the failure is reported.
async function attempt<T, F>(work: () => Promise<T>, failed: F): Promise<T | F> {
  try {
    return await work();
  } catch (error) {
    reportFailure(error);
    return failed;
  }
}

export function buildAssetActions(
  overview: PortfolioOverview | undefined,
  invalidate: () => Promise<void>,
  success: (key: string) => void,
) {
  const done = async (key: string | null) => {
    void invalidate();
    if (key) success(key);
  };

  // Succeeds with true; fails with the command's text or "asset not found".
  const patch = async (id: string, changes: Partial<Asset>) => {
    const stored = await commandApi.getAsset(id);
    if (!stored) throw new Error('asset not found');
    await commandApi.updateAsset({ ...stored, ...changes, id });
    return true;
  };

  const actions = {
    createInstitution: (name: string, type: string) =>
      attempt(async () => {
        const id = newId();
        await commandApi.createInstitution({
          id,
          name,
          institution_type: type,
          sort_order: overview?.institutions.length ?? 0,
          is_visible: true,
        });
        await done('assets.institution.createSuccess');
        return id;
      }, null),
    saveInstitution: (record: InstitutionRecord) =>
      attempt(async () => {
        await commandApi.updateInstitution(record);
        await done('assets.institution.updateSuccess');
        return true;
      }, false),
    removeInstitution: (id: string) =>
      attempt(async () => {
        await commandApi.deleteInstitution(id);
        await done('assets.institution.deleteSuccess');
        return true;
      }, false),
    createCategory: (institutionId: string, name: string) =>
      attempt(async () => {
        const id = newId();
        const siblings = overview?.categories.filter((category) => category.institutionId === institutionId).length ?? 0;
        await commandApi.createCategory({ id, institution_id: institutionId, name, sort_order: siblings });
        await done('assets.category.createSuccess');
        return id;
      }, null),
    saveCategory: (category: { id: string; institution_id: string; name: string; sort_order: number }) =>
      attempt(async () => {
        await commandApi.updateCategory(category);
        await done('assets.category.updateSuccess');
        return true;
      }, false),
    removeCategory: (id: string) =>
      attempt(async () => {
        await commandApi.deleteCategory(id);
        await done('assets.category.deleteSuccess');
        return true;
      }, false),
    moveCategory: (categoryId: string, institutionId: string) =>
      attempt(async () => {
        const category = overview?.categories.find((candidate) => candidate.id === categoryId);
        if (!category) return false;
        await commandApi.updateCategory({
          id: category.id,
          institution_id: institutionId,
          name: category.name,
          sort_order: category.sortOrder,
        });
        await done('assets.category.moveSuccess');
        return true;
      }, false),
    createAsset: (form: NewAssetForm) =>
      attempt(async () => {
        const id = newId();
        await commandApi.createAsset(newAssetRecord(id, form));
        if (!currencyStore.getState().baseCurrency) {
          // a base currency stored meanwhile refuses this; the asset stands either way
          await commandApi.setBaseCurrency(form.currency).catch(() => undefined);
        }
        await done('assets.asset.createSuccess');
        return id;
      }, null),
    patchAsset: (id: string, changes: Partial<Asset>) =>
      attempt(async () => {
        await patch(id, changes);
        await done(null);
        return true;
      }, false),
    setAssetStatus: (id: string, status: 'active' | 'archived') =>
      attempt(async () => {
        await patch(id, { status });
        await done(status === 'archived' ? 'assets.asset.archivedSuccess' : 'assets.asset.restoredSuccess');
        return true;
      }, false),
    moveAsset: (id: string, categoryId: string) =>
      attempt(async () => {
        await patch(id, { category_id: categoryId });
        await done('assets.asset.moveSuccess');
        return true;
      }, false),
    removeAsset: (id: string) =>
      attempt(async () => {
        await commandApi.deleteAsset(id);
        await done('assets.asset.deleteSuccess');
        return true;
      }, false),
  };
  return actions;
}

export type AssetActions = ReturnType<typeof buildAssetActions>;

export function useAssetActions(): AssetActions {
  const { t } = useTranslation();
  const { data: overview } = usePortfolioOverview();
  const invalidate = useInvalidatePortfolio();
  return useMemo(() => buildAssetActions(overview, invalidate, (key) => toast.success(t(key))), [overview, invalidate, t]);
}
