import { describe, expect, it } from 'vitest';

import type { Asset } from '../../api/types';
import { asset } from '../../test/records';
import { liquidationFigures, offersCurrencyView, performanceFigures, trendPoints, xirrTone } from './performance';

const holding = (fields: Partial<Asset>) => asset({ id: 'a', category_id: 'c', ...fields });

describe('performanceFigures', () => {
  const foreign = holding({
    current_quantity: 4,
    current_market_value: 1000,
    current_base_market_value: 1100,
    adjusted_cost_basis: 800,
    adjusted_cost_basis_base: 880,
  });

  it.each([
    ['original', foreign, { marketValue: 1000, cost: 800, pnl: 200, pnlPct: 25, breakEven: 200, pnlTone: 'up' }],
    ['base', foreign, { marketValue: 1100, cost: 880, pnl: 220, pnlPct: 25, breakEven: 220, pnlTone: 'up' }],
    // without a base cost above 0 the own cost is shown
    [
      'base',
      holding({
        current_base_market_value: null,
        current_market_value: 50,
        adjusted_cost_basis: 40,
        adjusted_cost_basis_base: 0,
      }),
      { marketValue: 50, cost: 40 },
    ],
    [
      'original',
      holding({ nature: 'liability', current_market_value: 1100, adjusted_cost_basis: 1000 }),
      { pnl: 100, good: false, pnlTone: 'down' },
    ],
    ['original', holding({ current_market_value: 100.004, adjusted_cost_basis: 100 }), { pnlTone: 'muted' }],
    [
      'original',
      holding({ current_quantity: 0, current_market_value: 10, adjusted_cost_basis: 0 }),
      { pnlPct: 0, breakEven: 0 },
    ],
  ] as const)('%s view of %#', (view, record, expected) => {
    expect(performanceFigures(record, view)).toMatchObject(expected);
  });

  it.each([
    [null, 'asset', 'muted'],
    [0.00002, 'asset', 'muted'],
    [0.05, 'asset', 'up'],
    [-0.05, 'asset', 'down'],
    [0.05, 'liability', 'down'],
  ] as const)('an XIRR of %s on an %s is %s', (xirr, nature, tone) => {
    expect(xirrTone(xirr, nature)).toBe(tone);
  });
});

describe('liquidationFigures', () => {
  const sold = holding({
    status: 'archived',
    cumulative_invested: 1000,
    cumulative_invested_base: null,
    cumulative_withdrawn: 1250,
    cumulative_withdrawn_base: 1400,
    realized_pnl: 250,
    realized_pnl_base: 300,
  });

  it.each([
    ['original', { invested: 1000, withdrawn: 1250, realized: 250, lifecycleRoi: 25 }],
    ['base', { invested: 1000, withdrawn: 1400, realized: 300, lifecycleRoi: 30 }],
  ] as const)('%s view', (view, expected) => {
    expect(liquidationFigures(sold, view)).toEqual(expected);
  });

  it('has no return without an investment', () => {
    expect(liquidationFigures(holding({ realized_pnl: 5 }), 'original').lifecycleRoi).toBe(0);
  });
});

describe('the currency view', () => {
  it('converts each amount at its own rate, a rate of 0 or no rate counting 1', () => {
    const base = {
      id: '',
      asset_id: 'a',
      quantity: '1',
      unit_price: '1',
      currency: 'EUR',
      note: null,
      created_at: '',
      updated_at: '',
    };
    const points = trendPoints(
      [
        { ...base, snapshot_date: '2026-01-01', amount: '100', exchange_rate: '1.1' },
        { ...base, snapshot_date: '2026-02-01', amount: '200', exchange_rate: '0' },
        { ...base, snapshot_date: '2026-03-01', amount: '300', exchange_rate: '' },
      ],
      'base',
    );
    expect(points.map((p) => p.value)).toEqual([110.00000000000001, 200, 300]);
  });

  it.each([
    ['EUR', 'USD', true],
    ['USD', 'USD', false],
    ['USD', null, true],
    ['', null, false],
  ])('%s against base %s offers the toggle: %s', (currency, base, offered) => {
    expect(offersCurrencyView(currency, base)).toBe(offered);
  });
});
