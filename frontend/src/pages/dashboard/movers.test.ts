import { describe, expect, it } from 'vitest';

import type { Asset, AssetSnapshot } from '../../api/types';
import { asset } from '../../test/records';
import {
  buildMoverRows,
  lifecycleVolatility,
  listMovers,
  moverPricePoints,
  readDensity,
  sortKeyForTab,
} from './movers';

const valuation = (asset_id: string, snapshot_date: string, unit_price: string): AssetSnapshot => ({
  id: `${asset_id}-${snapshot_date}`,
  asset_id,
  snapshot_date,
  quantity: '1',
  unit_price,
  amount: unit_price,
  currency: 'USD',
  exchange_rate: '1',
  note: null,
  created_at: '',
  updated_at: '',
});

describe('moverPricePoints', () => {
  it('keeps unit prices above 0 in date order', () => {
    const points = moverPricePoints([
      valuation('a', '2026-03-01', '12'),
      valuation('a', '2026-01-01', '10'),
      valuation('a', '2026-02-01', '0'),
      valuation('a', '2026-02-15', 'n/a'),
      valuation('a', '2026-02-20', '-3'),
    ]);
    expect(points.get('a')).toEqual([
      { date: '2026-01-01', value: 10 },
      { date: '2026-03-01', value: 12 },
    ]);
  });
});

describe('buildMoverRows', () => {
  const row = (fields: Partial<Asset>) =>
    buildMoverRows([asset({ id: 'x', category_id: 'c', ...fields })], new Map())[0];

  it.each([
    [
      'a gain in the base currency',
      {
        current_base_market_value: 1200,
        current_market_value: 9,
        adjusted_cost_basis_base: 1000,
        adjusted_cost_basis: 5,
      },
      { current: 1200, cost: 1000, delta: 200, pct: 20 },
    ],
    [
      'a null base value counts as 0',
      { current_base_market_value: null, current_market_value: 500, adjusted_cost_basis_base: 100 },
      { current: 0, delta: -100, pct: -100 },
    ],
    [
      'no cost: no percentage',
      { current_base_market_value: 300, adjusted_cost_basis_base: null, adjusted_cost_basis: null },
      { cost: 0, delta: 300, pct: 0 },
    ],
    [
      'a liability that grew is a loss',
      { nature: 'liability', current_base_market_value: 1100, adjusted_cost_basis_base: 1000 },
      { delta: -100, pct: -10 },
    ],
    [
      'an archived asset reports its realised result',
      {
        status: 'archived',
        current_base_market_value: 999,
        realized_pnl_base: 0,
        realized_pnl: 50,
        cumulative_invested_base: 200,
        cumulative_invested: 7,
      },
      { current: 0, delta: 50, pct: 25 },
    ],
    [
      'an archived asset without investment',
      { status: 'archived', realized_pnl_base: -20, cumulative_invested: 0 },
      { current: 0, delta: -20, pct: 0 },
    ],
    [
      'quantity 0',
      { current_quantity: 0, current_base_market_value: 0, adjusted_cost_basis_base: 400 },
      { current: 0, delta: -400, pct: -100 },
    ],
  ])('%s', (_, fields, expected) => {
    expect(row(fields as Partial<Asset>)).toMatchObject(expected);
  });
});

describe('lifecycleVolatility', () => {
  const points = [
    { date: '2026-01-01', value: 8 },
    { date: '2026-02-01', value: 12 },
  ];

  it.each([
    // average cost 10 per unit: 8 -> -20 %, 12 -> +20 %, today 11 -> +10 %
    ['against the average cost', { current_quantity: 2, current_unit_price: 11 }, 20, 40],
    // quantity 0: the first recorded price is the base; 8 -> 0 %, 12 -> +50 %
    ['quantity 0 uses the first price', { current_quantity: 0, current_unit_price: 0 }, 20, 50],
    ['a negative quantity counts by its size', { current_quantity: -2, current_unit_price: 11 }, 20, 40],
  ])('%s', (_, fields, cost, volatility) => {
    expect(lifecycleVolatility(asset({ id: 'x', category_id: 'c', ...fields }), points, cost)).toBeCloseTo(volatility);
  });

  it('is 0 with fewer than two prices', () => {
    const holding = asset({ id: 'x', category_id: 'c', current_quantity: 1, current_unit_price: 0 });
    expect(lifecycleVolatility(holding, points.slice(0, 1), 10)).toBe(0);
  });
});

describe('listMovers', () => {
  const rows = buildMoverRows(
    [
      asset({
        id: 'up',
        category_id: 'c',
        name: 'Up Fund',
        current_base_market_value: 150,
        adjusted_cost_basis_base: 100,
      }),
      asset({
        id: 'big',
        category_id: 'c',
        name: 'Big Share',
        current_base_market_value: 1300,
        adjusted_cost_basis_base: 1000,
      }),
      asset({
        id: 'down',
        category_id: 'c',
        name: 'Down Bond',
        current_base_market_value: 50,
        adjusted_cost_basis_base: 100,
      }),
      asset({
        id: 'flat',
        category_id: 'c',
        name: 'Cash',
        current_base_market_value: 10,
        adjusted_cost_basis_base: 10,
      }),
    ],
    new Map(),
  );
  const ids = (list: { id: string }[]) => list.map((row) => row.id);

  it.each([
    ['all', 'amountDesc', '', ['big', 'up', 'flat', 'down']],
    ['all', 'pctDesc', '', ['up', 'big', 'flat', 'down']],
    ['all', 'currentValueAsc', '', ['flat', 'down', 'up', 'big']],
    ['all', 'unknown', '', ['big', 'up', 'flat', 'down']],
    ['winners', 'amountDesc', '', ['big', 'up']],
    ['losers', 'amountAsc', '', ['down']],
    ['all', 'amountDesc', 'FUND', ['up']],
    ['all', 'amountDesc', ' fund', ['up']],
    ['all', 'amountDesc', ' up', []],
    ['all', 'amountDesc', ' ', ['big', 'up', 'down']],
  ] as const)('%s by %s, search %j', (tab, key, search, expected) => {
    expect(ids(listMovers(rows, tab, key, search))).toEqual(expected);
  });

  it('shows at most five winners', () => {
    const many = buildMoverRows(
      Array.from({ length: 8 }, (_, i) =>
        asset({ id: `w${i}`, category_id: 'c', current_base_market_value: 100 + i, adjusted_cost_basis_base: 100 }),
      ),
      new Map(),
    );
    expect(ids(listMovers(many, 'winners', 'amountDesc', ''))).toEqual(['w7', 'w6', 'w5', 'w4', 'w3']);
    expect(listMovers(many, 'all', 'amountDesc', '')).toHaveLength(8);
  });

  it('resets the sort for winners and losers, keeps it for all', () => {
    expect([
      sortKeyForTab('winners', 'pctAsc'),
      sortKeyForTab('losers', 'pctAsc'),
      sortKeyForTab('all', 'pctAsc'),
    ]).toEqual(['amountDesc', 'amountAsc', 'pctAsc']);
  });

  it.each([
    ['compact', 'compact'],
    ['comfortable', 'comfortable'],
    ['dense', 'comfortable'],
    [null, 'comfortable'],
  ])('a stored density %j opens %s', (stored, density) => {
    expect(readDensity(stored)).toBe(density);
  });
});
