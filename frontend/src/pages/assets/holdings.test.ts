import { describe, expect, it } from 'vitest';

import type { Holding, InstitutionCard } from '../../api/types';
import {
  ARCHIVED_KEY,
  buildFlatList,
  buildInstitutionGroups,
  buildInstitutionTiles,
  filterHoldingItems,
  type HoldingItem,
  liquidityBuckets,
  sortHoldingItems,
  summarizeHoldings,
  toHoldingItem,
} from './holdings';

function holding(fields: Partial<Holding>): Holding {
  return {
    id: 'h',
    name: 'Cash',
    institution: 'Bank A',
    category: 'Checking',
    fullPath: '',
    currency: 'CNY',
    quantity: 1,
    unitPrice: 1,
    marketValue: 10,
    baseMarketValue: 10,
    portfolioAllocationPct: 1,
    adjustedCostBasis: 8,
    adjustedCostBasisBase: 8,
    absolutePnl: 2,
    absolutePnlPct: 25,
    averageCostPerShare: 8,
    xirr: null,
    nature: 'Asset',
    liquidity: 'High',
    risk: 'Low',
    tags: [],
    latestSnapshotDate: '2026-03-05',
    latestSnapshotAge: 3,
    previousSnapshotDate: null,
    previousMarketValue: null,
    periodChange: null,
    periodChangePct: null,
    institutionId: 'i1',
    categoryId: 'c1',
    status: 'Active',
    latestSnapshotTime: null,
    ...fields,
  };
}

const item = (fields: Partial<HoldingItem>): HoldingItem => ({ ...toHoldingItem(holding({})), ...fields });

function card(id: string, fields: Partial<InstitutionCard> = {}): InstitutionCard {
  return {
    id,
    name: id,
    institutionType: 'bank',
    sortOrder: 0,
    isVisible: true,
    assetCount: 1,
    archivedCount: 0,
    netWorth: 0,
    pnl: 0,
    pnlPct: 0,
    xirr: null,
    allocationPct: 0,
    staleCount: 0,
    sparkline: [],
    ...fields,
  };
}

describe('toHoldingItem', () => {
  it.each([
    [
      'liability negates P&L',
      { nature: 'Liability', absolutePnl: 50, absolutePnlPct: 5 },
      { nature: 'liability', pnl: -50, pnlPct: -5 },
    ],
    ['snake-cases the liquidity', { liquidity: 'VeryHigh' }, { liquidity: 'very_high', risk: 'low' }],
    ['keeps hidden', { status: 'Hidden' }, { status: 'hidden' }],
    ['keeps archived', { status: 'Archived' }, { status: 'archived' }],
    ['unknown status is active', { status: 'Frozen' }, { status: 'active' }],
    [
      'empty ticker is absent, tags default',
      { tickerSymbol: '', tags: undefined as unknown as string[] },
      { ticker: undefined, tags: [] },
    ],
  ])('%s', (_name, fields, expected) => {
    expect(toHoldingItem(holding(fields))).toMatchObject(expected);
  });
});

describe('filterHoldingItems', () => {
  const full = {
    risks: ['low', 'medium', 'high'],
    liquidities: ['very_high', 'high', 'medium', 'low'],
    natures: ['asset', 'liability'],
  } as const;
  const target = item({
    name: 'Brokerage',
    instName: 'Fidelis',
    catName: 'Stocks',
    currency: 'USD',
    ticker: 'ABC',
    tags: ['long term'],
  });
  it.each([
    ['', true],
    ['  broker ', true],
    ['fidelis', true],
    ['stocks', true],
    ['usd', true],
    ['abc', true],
    ['long term', true],
    ['term', true],
    ['cash', false],
    ['stocks usd', true],
    ['usd abc long', true],
  ])('search %j matches: %s', (search, kept) => {
    expect(filterHoldingItems([target], { ...full, search })).toHaveLength(kept ? 1 : 0);
  });
  it('needs risk, liquidity and nature in the lists', () => {
    expect(filterHoldingItems([target], { ...full, risks: ['high'], search: '' })).toEqual([]);
    expect(filterHoldingItems([target], { ...full, natures: ['liability'], search: '' })).toEqual([]);
    expect(filterHoldingItems([target], { ...full, liquidities: ['high'], search: '' })).toEqual([target]);
  });
});

describe('summarizeHoldings', () => {
  it('subtracts liabilities from net worth', () => {
    const totals = summarizeHoldings([
      item({ nature: 'liability', baseMarketValue: 5000, pnl: -10 }),
      item({ baseMarketValue: 20000, pnl: 30 }),
    ]);
    expect(totals).toMatchObject({ totalAssets: 20000, totalLiabilities: 5000, netWorth: 15000, pnl: 20, count: 2 });
  });
  it('weighs XIRR by cost basis, a missing XIRR adding only weight', () => {
    expect(
      summarizeHoldings([item({ costBasisBase: 100, xirr: 0.1 }), item({ costBasisBase: 300, xirr: null })])
        .weightedXirr,
    ).toBeCloseTo(0.025);
    expect(summarizeHoldings([item({ costBasisBase: 0, xirr: 0.1 })]).weightedXirr).toBe(0);
  });
});

describe('liquidityBuckets', () => {
  it('leaves liabilities out and keeps the four in order', () => {
    const buckets = liquidityBuckets([
      item({ liquidity: 'low', baseMarketValue: 300 }),
      item({ liquidity: 'very_high', baseMarketValue: 100 }),
      item({ liquidity: 'high', nature: 'liability', baseMarketValue: 999 }),
    ]);
    expect(buckets.map((b) => [b.liquidity, b.value, b.allocationPct])).toEqual([
      ['very_high', 100, 25],
      ['high', 0, 0],
      ['medium', 0, 0],
      ['low', 300, 75],
    ]);
    expect(liquidityBuckets([item({ nature: 'liability' })]).every((b) => b.allocationPct === 0)).toBe(true);
  });
});

describe('buildInstitutionTiles', () => {
  it('drops an institution whose assets are all filtered out, keeps an empty one, orders and shares', () => {
    const tiles = buildInstitutionTiles(
      [
        card('b', { sortOrder: 2 }),
        card('gone', { sortOrder: 0 }),
        card('empty', { sortOrder: 3, assetCount: 0 }),
        card('a', { sortOrder: 1 }),
      ],
      [
        item({ instId: 'a', baseMarketValue: 300, pnl: 30, costBasisBase: 270, xirr: 0.1 }),
        item({ instId: 'b', baseMarketValue: 200 }),
        item({ instId: 'b', baseMarketValue: 100, nature: 'liability', pnl: -5, costBasisBase: -100, xirr: null }),
      ],
    );
    expect(tiles.map((t) => t.inst.id)).toEqual(['a', 'b', 'empty']);
    const [a, b, empty] = tiles;
    expect(a).toMatchObject({ matchedCount: 1, netWorth: 300, allocationPct: 75, xirr: 0.1 });
    expect(a?.pnlPct).toBeCloseTo((30 / 270) * 100);
    expect(b).toMatchObject({ matchedCount: 2, netWorth: 100, allocationPct: 25 });
    expect(empty).toMatchObject({ matchedCount: 0, netWorth: 0, pnlPct: 0, xirr: null, allocationPct: 0 });
  });
  it('gives no share when the grand total is not above 0', () => {
    const [tile] = buildInstitutionTiles(
      [card('a')],
      [item({ instId: 'a', nature: 'liability', baseMarketValue: 50 })],
    );
    expect(tile).toMatchObject({ netWorth: -50, allocationPct: 0 });
  });
});

describe('sortHoldingItems', () => {
  const debt = item({ id: 'debt', name: 'b', nature: 'liability', baseMarketValue: 5000, xirr: null, pnl: 1 });
  const big = item({ id: 'big', name: 'a', baseMarketValue: 20000, xirr: -0.5, pnl: 1 });
  const small = item({ id: 'small', name: 'c', baseMarketValue: 4000, xirr: 0.2, pnl: 3 });
  const ids = (list: HoldingItem[]) => list.map((i) => i.id);
  it.each([
    ['marketValue', true, ['big', 'debt', 'small']],
    ['marketValue', false, ['small', 'debt', 'big']],
    ['xirr', false, ['debt', 'big', 'small']],
    ['xirr', true, ['small', 'big', 'debt']],
    ['name', false, ['big', 'debt', 'small']],
    ['pnl', true, ['small', 'debt', 'big']],
    ['pnl', false, ['debt', 'big', 'small']],
  ] as const)('%s descending=%s', (column, descending, expected) => {
    expect(ids(sortHoldingItems([debt, big, small], { column, descending }))).toEqual(expected);
  });
});

describe('institution flat list', () => {
  const categories = [
    { id: 'c2', institutionId: 'i1', name: 'Second', sortOrder: 1 },
    { id: 'other', institutionId: 'i2', name: 'Elsewhere', sortOrder: 0 },
    { id: 'c1', institutionId: 'i1', name: 'First', sortOrder: 0 },
  ];
  const high = item({ id: 'high', catId: 'c1', risk: 'high', baseMarketValue: 50 });
  const low = item({ id: 'low', catId: 'c1', risk: 'low', baseMarketValue: 70 });
  const debt = item({ id: 'debt', catId: 'c1', risk: 'low', nature: 'liability', baseMarketValue: 90 });
  const oldA = item({ id: 'oldA', name: 'Old bond', status: 'archived' });
  const oldB = item({ id: 'oldB', name: 'Old fund', status: 'archived' });
  const active = [high, low, debt];

  it('groups by sort order with filtered counts and signed totals', () => {
    const groups = buildInstitutionGroups(categories, 'i1', active, active);
    expect(groups.map((g) => g.catId)).toEqual(['c1', 'c2']);
    expect(groups[0]?.rows.map((r) => r.id)).toEqual(['debt', 'low', 'high']);
    const filtered = buildInstitutionGroups(categories, 'i1', active, [high]);
    const flat = buildFlatList(filtered, new Set([ARCHIVED_KEY]), [], [], '');
    expect(flat[0]).toMatchObject({ kind: 'category', matched: 1, total: 3, totalValue: 50 });
    expect(buildFlatList(groups, new Set(), [], [], '')[0]).toMatchObject({ totalValue: 30 });
    expect(flat[2]).toMatchObject({ kind: 'category', catId: 'c2', matched: 0, total: 0 });
  });

  it('collapses a category and opens the archived group only while searching', () => {
    const groups = buildInstitutionGroups(categories, 'i1', active, active);
    const kinds = (list: ReturnType<typeof buildFlatList>) =>
      list.map((e) => (e.kind === 'row' ? e.item.id : e.kind === 'category' ? e.catId : `archived:${e.count}`));
    expect(kinds(buildFlatList(groups, new Set(['c1', ARCHIVED_KEY]), [oldA, oldB], [oldA, oldB], ''))).toEqual([
      'c1',
      'c2',
      'archived:2',
    ]);
    expect(kinds(buildFlatList(groups, new Set(['c1', ARCHIVED_KEY]), [oldA, oldB], [oldB], 'fund'))).toEqual([
      'c1',
      'c2',
      'archived:2',
      'oldB',
    ]);
    expect(kinds(buildFlatList(groups, new Set(['c1', ARCHIVED_KEY]), [oldA, oldB], [], 'zzz'))).toEqual([
      'c1',
      'c2',
      'archived:2',
    ]);
    expect(kinds(buildFlatList(groups, new Set(['c1']), [oldA], [oldA], ''))).toEqual([
      'c1',
      'c2',
      'archived:1',
      'oldA',
    ]);
  });
});
