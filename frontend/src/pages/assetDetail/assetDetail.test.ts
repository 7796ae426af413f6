import { describe, expect, it } from 'vitest';

import type { AssetSnapshot } from '../../api/types';
import { findSettlementSnapshot } from './settlement';
import {
  deriveTexts,
  derivedField,
  findAnomaly,
  INITIAL_PAIR,
  nextPair,
  showsPreview,
  type EditedPair,
} from './snapshotFormRules';

const valuation = (
  snapshot_date: string,
  quantity: string,
  unit_price: string,
  extra: Partial<AssetSnapshot> = {},
): AssetSnapshot => ({
  id: `v-${snapshot_date}`,
  asset_id: 'a',
  snapshot_date,
  quantity,
  unit_price,
  amount: '0',
  currency: 'EUR',
  exchange_rate: '1.1',
  note: null,
  created_at: '',
  updated_at: '',
  ...extra,
});

describe('findSettlementSnapshot', () => {
  it('finds the closing valuation after a held position and its proceeds', () => {
    const found = findSettlementSnapshot([
      valuation('2026-03-01', '0', '12.5', { note: 'sold' }),
      valuation('2026-01-01', '4', '9'),
      valuation('2026-02-01', '10', '11'),
    ]);
    expect(found).toEqual({
      date: '2026-03-01',
      snapshotId: 'v-2026-03-01',
      previousQuantity: 10,
      exchangeRate: '1.1',
      note: 'sold',
      currency: 'EUR',
      saleAmount: 125,
    });
  });

  it.each([
    ['no valuations', []],
    ['no closing valuation', [valuation('2026-01-01', '3', '1')]],
    [
      'a close after only zero and negative quantities',
      [valuation('2026-01-01', '0', '1'), valuation('2026-02-01', '-2', '1'), valuation('2026-03-01', '0', '5')],
    ],
    ['a close whose unit price does not read', [valuation('2026-01-01', '2', '1'), valuation('2026-02-01', '0', 'x')]],
  ])('none for %s', (_, snapshots) => {
    expect(findSettlementSnapshot(snapshots)).toBeNull();
  });

  it('goes back to an older close when the newest one does not count', () => {
    const found = findSettlementSnapshot([
      valuation('2026-01-01', '2', '1'),
      valuation('2026-02-01', '0', '30'),
      valuation('2026-03-01', '0', 'x'),
    ]);
    expect(found).toMatchObject({ date: '2026-02-01', saleAmount: 60 });
  });
});

describe('the two-of-three derivation', () => {
  it.each([
    [INITIAL_PAIR, 'marketValue', ['unitPrice', 'marketValue'], 'quantity'],
    [INITIAL_PAIR, 'quantity', ['unitPrice', 'quantity'], 'marketValue'],
    [['quantity', 'marketValue'], 'unitPrice', ['quantity', 'unitPrice'], 'marketValue'],
    [['unitPrice', 'quantity'], 'marketValue', ['quantity', 'marketValue'], 'unitPrice'],
    [['quantity', 'marketValue'], 'marketValue', ['quantity', 'marketValue'], 'unitPrice'],
  ] as const)('%j after an edit of %s is %j, deriving %s', (pair, field, next, derived) => {
    const moved = nextPair([...pair] as EditedPair, field);
    expect(moved).toEqual(next);
    expect(derivedField(moved)).toBe(derived);
  });

  it.each([
    [{ quantity: '', unitPrice: '1', marketValue: '500+300*2' }, ['unitPrice', 'marketValue'], { quantity: '1100' }],
    [
      { quantity: '3', unitPrice: '0.1', marketValue: '' },
      ['quantity', 'unitPrice'],
      { marketValue: '0.30000000000000004' },
    ],
    [{ quantity: '4', unitPrice: '', marketValue: '10' }, ['quantity', 'marketValue'], { unitPrice: '2.5' }],
    // division by zero and unreadable inputs keep the derived text
    [{ quantity: '0', unitPrice: '7', marketValue: '10' }, ['quantity', 'marketValue'], { unitPrice: '7' }],
    [{ quantity: '2**2', unitPrice: '1', marketValue: '9' }, ['quantity', 'unitPrice'], { marketValue: '9' }],
  ] as const)('%j with %j gives %j', (texts, pair, expected) => {
    const derived = deriveTexts({ ...texts }, [...pair] as EditedPair);
    expect(derived).toMatchObject(expected);
    expect(deriveTexts(derived, [...pair] as EditedPair)).toBe(derived);
  });

  it.each([
    ['500+300*2', true],
    ['-5', true],
    ['(4)', true],
    ['5', false],
    ['-', false],
    ['12.5', false],
  ])('%j previews: %s', (text, shown) => {
    expect(showsPreview(text)).toBe(shown);
  });
});

describe('findAnomaly', () => {
  it.each([
    [1301, '1000', { change: expect.closeTo(30.1, 5) as unknown, previous: 1000, current: 1301 }],
    [1300, '1000', null],
    [690, '1000', { previous: 1000, current: 690 }],
    [-500, '1000', { change: 150 }],
    [5, '0', null],
    [5, 'n/a', null],
    [null, '1000', null],
    [5, undefined, null],
  ])('%s against %j', (product, latest, expected) => {
    const anomaly = findAnomaly(product, latest);
    if (expected === null) expect(anomaly).toBeNull();
    else expect(anomaly).toMatchObject(expected);
  });
});
