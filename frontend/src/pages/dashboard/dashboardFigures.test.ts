import { describe, expect, it } from 'vitest';

import type { Asset } from '../../api/types';
import { asset, institution } from '../../test/records';
import {
  applyDashboardFilters,
  debtRatio,
  donutSegments,
  greetingKey,
  highRiskAlert,
  indexCategoryNames,
} from './dashboardFigures';

const all = {
  searchQuery: '',
  filterNature: ['asset', 'liability'],
  filterRisk: ['low', 'medium', 'high'],
  filterLiquidity: ['very_high', 'high', 'medium', 'low'],
} as const;
const filters = (changes: Partial<typeof all> = {}) => ({
  ...all,
  filterNature: [...all.filterNature],
  filterRisk: [...all.filterRisk],
  filterLiquidity: [...all.filterLiquidity],
  ...changes,
});

describe('applyDashboardFilters', () => {
  const bank = { ...institution('bank'), name: 'Harbour Bank' };
  const names = indexCategoryNames([bank], {
    bank: [{ id: 'cash', institution_id: 'bank', name: 'Savings', sort_order: 0 }],
  });
  const assets: Asset[] = [
    asset({ id: 'a', category_id: 'cash', name: 'Deposit' }),
    asset({ id: 'b', category_id: 'cash', name: 'Old Bond', status: 'archived', risk: 'medium' }),
    asset({ id: 'c', category_id: 'lost', name: 'Loan', nature: 'liability', status: 'hidden' }),
  ];

  it.each([
    [{}, ['a', 'b', 'c'], ['a', 'c'], false],
    [{ searchQuery: '  HARBOUR ' }, ['a', 'b'], ['a'], true],
    [{ searchQuery: 'savings' }, ['a', 'b'], ['a'], true],
    // an asset whose category is not indexed matches by its own name only
    [{ searchQuery: 'loan' }, ['c'], ['c'], true],
    [{ searchQuery: 'bank' }, ['a', 'b'], ['a'], true],
    [{ filterRisk: ['medium'] }, ['b'], [], true],
    [{ filterNature: ['liability'] }, ['c'], ['c'], true],
    [{ filterLiquidity: ['low'] }, [], [], true],
  ] as const)('%j passes %j, active %j', (changes, passing, active, hasActive) => {
    const result = applyDashboardFilters(assets, names, filters(changes as never));
    expect(result.filteredAssets.map((a) => a.id)).toEqual(passing);
    expect(result.timelineAssetIds).toEqual(passing);
    expect(result.activeAssets.map((a) => a.id)).toEqual(active);
    expect(result.hasActiveFilters).toBe(hasActive);
  });

  it('counts a full selection in another order as no active filter', () => {
    const result = applyDashboardFilters(assets, names, filters({ filterRisk: ['high', 'low', 'medium'] as never }));
    expect(result.hasActiveFilters).toBe(false);
  });
});

describe('greetingKey', () => {
  it.each([
    [0, 'dashboard.greetingNight'],
    [5, 'dashboard.greetingNight'],
    [6, 'dashboard.greetingMorning'],
    [11, 'dashboard.greetingMorning'],
    [12, 'dashboard.greetingAfternoon'],
    [17, 'dashboard.greetingAfternoon'],
    [18, 'dashboard.greetingEvening'],
    [23, 'dashboard.greetingEvening'],
  ])('%d h greets with %s', (hour, key) => {
    expect(greetingKey(hour)).toBe(key);
  });
});

describe('debtRatio', () => {
  it.each([
    [1000, 250, 25],
    [1000, 0, 0],
    [0, 0, 0],
    [0, 500, 100],
    [100, 300, 300],
  ])('assets %d, liabilities %d: %d %%', (assets, liabilities, ratio) => {
    expect(debtRatio(assets, liabilities)).toBe(ratio);
  });
});

describe('donutSegments', () => {
  const holding = (id: string, fields: Partial<Asset>) => asset({ id, category_id: 'c', ...fields });

  it('sums values by tag, liabilities left out, base value first', () => {
    const assets = [
      holding('a', { risk: 'high', liquidity: 'high', current_base_market_value: 600, current_market_value: 1 }),
      holding('b', { risk: 'low', liquidity: 'very_high', current_base_market_value: 0, current_market_value: 400 }),
      holding('c', { risk: 'high', nature: 'liability', current_base_market_value: 5000 }),
    ];
    expect(donutSegments(assets, 'risk').map((s) => [s.key, s.value])).toEqual([
      ['low', 400],
      ['medium', 0],
      ['high', 600],
    ]);
    expect(donutSegments(assets, 'liquidity').map((s) => [s.key, s.value])).toEqual([
      ['very_high', 400],
      ['high', 600],
      ['medium', 0],
      ['low', 0],
    ]);
  });

  it.each([
    [600, 400, false],
    [601, 399, true],
    [0, 0, false],
  ])('high %d against low %d alerts: %s', (high, low, alert) => {
    const assets = [
      holding('h', { risk: 'high', current_base_market_value: high }),
      holding('l', { risk: 'low', current_base_market_value: low }),
    ];
    expect(highRiskAlert(donutSegments(assets, 'risk'))).toBe(alert);
  });
});
