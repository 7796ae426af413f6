import { toast } from 'sonner';
import { afterEach, describe, expect, it, vi } from 'vitest';

import * as commandApi from '../../api/commandApi';
import type { Asset, PortfolioOverview } from '../../api/types';
import { currencyStore } from '../../stores/currencyStore';
import { asset } from '../../test/records';
import { type AssetActions, buildAssetActions, newAssetRecord } from './useAssetActions';

vi.mock('../../api/commandApi');
vi.mock('../../api/pageLog', () => ({ pageLog: { error: vi.fn(() => Promise.resolve()) } }));
vi.mock('sonner', () => ({ toast: { error: vi.fn(), success: vi.fn() } }));

const OVERVIEW = {
  institutions: [{ id: 'bank' }, { id: 'broker' }],
  categories: [
    { id: 'cash', institutionId: 'bank', name: 'Cash', sortOrder: 0 },
    { id: 'funds', institutionId: 'bank', name: 'Funds', sortOrder: 1 },
  ],
} as unknown as PortfolioOverview;

const FORM = {
  categoryId: 'cash',
  name: 'Savings',
  currency: 'EUR',
  nature: 'asset',
  liquidity: 'high',
  risk: 'low',
} as const;
const STORED: Asset = asset({ ...newAssetRecord('a1', FORM), current_quantity: 3 });

function build() {
  const invalidate = vi.fn(() => Promise.resolve());
  const success = vi.fn();
  return { actions: buildAssetActions(OVERVIEW, invalidate, success), invalidate, success };
}

type Command = keyof typeof commandApi;

// action, the command it ends with, what that command is given, the toast; "ID" stands for the new id.
const CASES: [string, (actions: AssetActions) => Promise<unknown>, Command, unknown, string | null][] = [
  [
    'createInstitution',
    (a) => a.createInstitution('Harbour Bank', 'bank'),
    'createInstitution',
    { id: 'ID', name: 'Harbour Bank', institution_type: 'bank', sort_order: 2, is_visible: true },
    'assets.institution.createSuccess',
  ],
  [
    'saveInstitution',
    (a) => a.saveInstitution({ id: 'bank', name: 'B' } as never),
    'updateInstitution',
    { id: 'bank', name: 'B' },
    'assets.institution.updateSuccess',
  ],
  [
    'removeInstitution',
    (a) => a.removeInstitution('bank'),
    'deleteInstitution',
    'bank',
    'assets.institution.deleteSuccess',
  ],
  [
    'createCategory',
    (a) => a.createCategory('bank', 'Bonds'),
    'createCategory',
    { id: 'ID', institution_id: 'bank', name: 'Bonds', sort_order: 2 },
    'assets.category.createSuccess',
  ],
  [
    'saveCategory',
    (a) => a.saveCategory({ id: 'cash', institution_id: 'bank', name: 'C', sort_order: 0 }),
    'updateCategory',
    { id: 'cash', institution_id: 'bank', name: 'C', sort_order: 0 },
    'assets.category.updateSuccess',
  ],
  ['removeCategory', (a) => a.removeCategory('cash'), 'deleteCategory', 'cash', 'assets.category.deleteSuccess'],
  [
    'moveCategory',
    (a) => a.moveCategory('funds', 'broker'),
    'updateCategory',
    { id: 'funds', institution_id: 'broker', name: 'Funds', sort_order: 1 },
    'assets.category.moveSuccess',
  ],
  ['createAsset', (a) => a.createAsset(FORM), 'createAsset', newAssetRecord('ID', FORM), 'assets.asset.createSuccess'],
  ['patchAsset', (a) => a.patchAsset('a1', { name: 'Renamed' }), 'updateAsset', { ...STORED, name: 'Renamed' }, null],
  [
    'setAssetStatus',
    (a) => a.setAssetStatus('a1', 'archived'),
    'updateAsset',
    { ...STORED, status: 'archived' },
    'assets.asset.archivedSuccess',
  ],
  [
    'setAssetStatus',
    (a) => a.setAssetStatus('a1', 'active'),
    'updateAsset',
    { ...STORED, status: 'active' },
    'assets.asset.restoredSuccess',
  ],
  [
    'moveAsset',
    (a) => a.moveAsset('a1', 'funds'),
    'updateAsset',
    { ...STORED, category_id: 'funds' },
    'assets.asset.moveSuccess',
  ],
  ['removeAsset', (a) => a.removeAsset('a1'), 'deleteAsset', 'a1', 'assets.asset.deleteSuccess'],
];

const creates = (name: string) => name.startsWith('create');
// `given` with the new id in place of "ID" (records are flat).
const withId = (given: unknown, id: unknown) =>
  typeof given === 'object' && given !== null && 'id' in given && given.id === 'ID' ? { ...given, id } : given;

describe('asset actions', () => {
  afterEach(() => {
    vi.resetAllMocks();
    currencyStore.setState({ baseCurrency: null });
  });

  it.each(CASES)(
    '%s: runs its command, marks the portfolio stale and shows its toast',
    async (name, run, command, given, key) => {
      currencyStore.setState({ baseCurrency: 'CHF' });
      vi.mocked(commandApi.getAsset).mockResolvedValue(STORED);
      const { actions, invalidate, success } = build();

      const result = await run(actions);

      if (creates(name)) expect(result).toMatch(/^[0-9a-f-]{36}$/);
      else expect(result).toBe(true);
      expect(vi.mocked(commandApi[command])).toHaveBeenCalledExactlyOnceWith(withId(given, result));
      expect(invalidate).toHaveBeenCalledOnce();
      if (key) expect(success).toHaveBeenCalledExactlyOnceWith(key);
      else expect(success).not.toHaveBeenCalled();
      expect(toast.error).not.toHaveBeenCalled();
    },
  );

  it.each(CASES)(
    '%s: a refusal is shown and logged, the result says so, nothing is marked stale',
    async (name, run, command) => {
      vi.mocked(commandApi.getAsset).mockResolvedValue(STORED);
      vi.mocked(commandApi[command]).mockRejectedValue('database is locked');
      const { actions, invalidate, success } = build();

      expect(await run(actions)).toBe(creates(name) ? null : false);
      expect(toast.error).toHaveBeenCalledExactlyOnceWith('database is locked');
      expect(invalidate).not.toHaveBeenCalled();
      expect(success).not.toHaveBeenCalled();
    },
  );

  it('an asset that is gone is refused with "asset not found"; an unknown category moves nowhere, silently', async () => {
    vi.mocked(commandApi.getAsset).mockResolvedValue(null);
    const { actions, invalidate } = build();

    expect(await actions.moveAsset('gone', 'funds')).toBe(false);
    expect(toast.error).toHaveBeenCalledExactlyOnceWith('asset not found');
    expect(await actions.moveCategory('nowhere', 'broker')).toBe(false);
    expect(toast.error).toHaveBeenCalledOnce();
    expect(commandApi.updateAsset).not.toHaveBeenCalled();
    expect(commandApi.updateCategory).not.toHaveBeenCalled();
    expect(invalidate).not.toHaveBeenCalled();
  });

  it('a stored figure written as null: one update_asset compares refuses the change, another is left out', async () => {
    vi.mocked(commandApi.getAsset).mockResolvedValue({ ...STORED, current_market_value: null });
    const { actions } = build();

    expect(await actions.patchAsset('a1', { name: 'Renamed' })).toBe(false);
    expect(toast.error).toHaveBeenCalledExactlyOnceWith('a figure of the asset is not a number');
    expect(commandApi.updateAsset).not.toHaveBeenCalled();

    vi.mocked(commandApi.getAsset).mockResolvedValue({ ...STORED, adjusted_cost_basis: null });
    expect(await actions.patchAsset('a1', { name: 'Renamed' })).toBe(true);
    const sent: unknown = JSON.parse(JSON.stringify(vi.mocked(commandApi.updateAsset).mock.calls[0]?.[0]));
    const expected: Record<string, unknown> = { ...STORED, name: 'Renamed' };
    delete expected.adjusted_cost_basis;
    expect(sent).toEqual(expected);
  });

  it("the first asset sets the base currency to its own; that command's refusal keeps the asset", async () => {
    vi.mocked(commandApi.setBaseCurrency).mockRejectedValue('base currency already set');
    const { actions, success } = build();

    expect(await actions.createAsset(FORM)).not.toBeNull();
    expect(commandApi.setBaseCurrency).toHaveBeenCalledExactlyOnceWith('EUR');
    expect(success).toHaveBeenCalledExactlyOnceWith('assets.asset.createSuccess');
    expect(toast.error).not.toHaveBeenCalled();
  });
});
