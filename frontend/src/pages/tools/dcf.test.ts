import { describe, expect, it } from 'vitest';

import { itemAt } from '../../lib/listItems';
import { computeDcf, DEFAULT_DCF_INPUTS, type DcfInputs } from './dcf';
import { financialsDocument, readFinancials } from './dcfFile';

const round = (value: number, decimals: number) => Number(value.toFixed(decimals));
const dcf = (change: Partial<DcfInputs> = {}) => computeDcf({ ...DEFAULT_DCF_INPUTS, ...change });

describe('computeDcf', () => {
  it('values the default company as the worked example does', () => {
    const result = dcf();
    expect(round(result.wacc * 100, 1)).toBe(10.1);
    expect(result.ke).toBe(result.wacc);
    expect(result.projection.map((row) => round(row.fcff, 1))).toEqual([747.5, 837.2, 920.9, 994.6, 1044.3]);
    expect(result.projection.map((row) => round(row.pv, 1))).toEqual([712.4, 724.7, 724.0, 710.2, 677.3]);
    expect(result.projection.map((row) => row.growthPct)).toEqual([15, 12, 10, 8, 5]);
    expect(Math.round(result.ev)).toBe(12254);
    expect(Math.round(result.equity)).toBe(11554);
    expect(round(result.valuePerShare, 2)).toBe(115.54);
    expect(round(result.terminalSharePct, 1)).toBe(71.0);
  });

  it('fills the sensitivity grid around the headline value', () => {
    const { grid, valuePerShare } = dcf();
    expect(grid.waccs.map((w) => round(w * 100, 1))).toEqual([9.1, 9.6, 10.1, 10.6, 11.1]);
    expect(grid.growths.map((g) => round(g * 100, 1))).toEqual([2.0, 2.5, 3.0]);
    expect(grid.cells.map((row) => row.map((cell) => round(cell, 2)))).toEqual([
      [126.36, 134.23, 143.38],
      [117.52, 124.22, 131.95],
      [109.77, 115.54, 122.13],
      [102.94, 107.95, 113.61],
      [96.86, 101.24, 106.16],
    ]);
    expect(grid.cells[2]?.[1]).toBe(valuePerShare);
  });

  it('discounts whole years without the mid-year convention, the terminal value alike', () => {
    const mid = dcf();
    const full = dcf({ midYear: false });
    full.projection.forEach((row, i) => {
      const midRow = itemAt(mid.projection, i);
      expect(row.fcff).toBe(midRow.fcff);
      expect(row.pv).toBeCloseTo(midRow.pv / (1 + mid.wacc) ** 0.5, 9);
    });
    const explicit = (result: typeof mid) => result.projection.reduce((sum, row) => sum + row.pv, 0);
    expect(full.ev - explicit(full)).toBeCloseTo(mid.ev - explicit(mid), 9);
  });

  it('applies one rate to every year in cagr mode and keeps the yearly rates aside', () => {
    const inputs = { ...DEFAULT_DCF_INPUTS, growthMode: 'cagr' as const, cagr: 10 };
    const result = computeDcf(inputs);
    expect(result.projection.map((row) => row.growthPct)).toEqual([10, 10, 10, 10, 10]);
    expect(round(itemAt(result.projection, 4).ebit, 6)).toBe(round(1000 * 1.1 ** 5, 6));
    expect(inputs.fadeGrowth).toEqual([15, 12, 10, 8, 5]);
  });

  it.each([
    ['terminal growth equal to the discount rate', { rf: 0, beta: 0, erp: 0, terminalG: 0 }],
    ['no shares', { shares: 0 }],
  ])('leaves the value per share non-finite with %s', (_, change) => {
    expect(Number.isFinite(dcf(change).valuePerShare)).toBe(false);
  });
});

describe('financials file', () => {
  it('holds the eight base figures in order with two-space indentation', () => {
    expect(financialsDocument(DEFAULT_DCF_INPUTS)).toBe(
      '{\n  "baseEbit": 1000,\n  "taxRate": 25,\n  "baseDa": 150,\n  "baseCapex": 200,\n' +
        '  "baseNwc": 50,\n  "cash": 500,\n  "debt": 1200,\n  "shares": 100\n}',
    );
  });

  it.each([
    [
      'numbers and numeric texts',
      '{"baseEbit": 2000, "debt": "300"}',
      { ok: true, values: { baseEbit: 2000, debt: 300 } },
    ],
    ['null as zero, other keys ignored', '{"cash": null, "beta": "x"}', { ok: true, values: { cash: 0 } }],
    ['its own export', financialsDocument(DEFAULT_DCF_INPUTS), { ok: true, values: { ...pickFinancials() } }],
    ['no JSON', 'baseEbit=2000', { ok: false, reason: 'notJson' }],
    ['a list', '[1, 2]', { ok: false, reason: 'invalidValues' }],
    ['a bare number', '42', { ok: false, reason: 'invalidValues' }],
    ['one text that is no number', '{"baseEbit": 2000, "debt": "lots"}', { ok: false, reason: 'invalidValues' }],
    ['an empty text', '{"shares": ""}', { ok: false, reason: 'invalidValues' }],
    ['a nested value', '{"cash": {"amount": 1}}', { ok: false, reason: 'invalidValues' }],
  ])('reads %s', (_, text, expected) => {
    expect(readFinancials(text)).toEqual(expected);
  });
});

function pickFinancials() {
  const { baseEbit, taxRate, baseDa, baseCapex, baseNwc, cash, debt, shares } = DEFAULT_DCF_INPUTS;
  return { baseEbit, taxRate, baseDa, baseCapex, baseNwc, cash, debt, shares };
}
