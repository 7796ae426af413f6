import { describe, expect, it } from 'vitest';

import {
  dialogCurrencies,
  drawnSegments,
  formatAmount,
  formatSignedPnl,
  formatSnapshotDate,
  formatXirr,
} from './display';

describe('money and XIRR', () => {
  it.each([
    [12345.6, false, '¥12,346'],
    [-5000, false, '-¥5,000'],
    [12345, true, '¥****'],
    [-5000, true, '-¥****'],
    // what rounds to zero has no sign, masked or not
    [-0.4, false, '¥0'],
    [-0.4, true, '¥****'],
  ])('amount %d privacy=%s', (value, privacy, text) => {
    expect(formatAmount(value, '¥', privacy, 'en')).toBe(text);
  });
  it('signs the P&L and writes XIRR × 100', () => {
    expect([0, -1234.4, -0.3].map((pnl) => formatSignedPnl(pnl, false, 'en'))).toEqual(['+0', '-1,234', '+0']);
    expect([7, -7].map((pnl) => formatSignedPnl(pnl, true, 'en'))).toEqual(['+****', '-****']);
    expect([0.12345, -0.5, -0.0004, null].map(formatXirr)).toEqual(['12.3%', '-50.0%', '0.0%', '—']);
  });
});

describe('formatSnapshotDate', () => {
  it.each([
    ['2026-03-05', 'Mar 5, 2026'],
    ['2026-01-01', 'Jan 1, 2026'],
    [undefined, '—'],
    ['', '—'],
    ['2026-02-30', '2026-02-30'],
    ['yesterday', 'yesterday'],
  ])('%j reads %j', (text, shown) => {
    expect(formatSnapshotDate(text, 'en-US')).toBe(shown);
  });
});

describe('drawnSegments', () => {
  const seg = (id: string, value: number) => ({ id, label: id, value, color: 'red' });
  it('counts negatives as 0 and draws only positive segments', () => {
    expect(drawnSegments([seg('a', 30), seg('b', -50), seg('c', 0), seg('d', 10)]).map((s) => [s.id, s.share])).toEqual(
      [
        ['a', 75],
        ['d', 25],
      ],
    );
  });
  it('draws an empty track when nothing is above 0', () => {
    expect(drawnSegments([seg('a', -1), seg('b', 0)])).toEqual([]);
    expect(drawnSegments([])).toEqual([]);
  });
});

describe('dialogCurrencies', () => {
  it.each([
    [null, undefined, 9, []],
    ['USD', undefined, 9, []],
    ['CHF', undefined, 10, ['CHF']],
    ['CHF', 'NZD', 11, ['CHF', 'NZD']],
    ['CHF', 'CHF', 10, ['CHF']],
    ['CNY', 'EUR', 9, []],
  ])('base %s, own %s', (base, own, length, extra) => {
    const list = dialogCurrencies(base, own);
    expect(list).toHaveLength(length);
    expect(list.slice(0, 9)).toEqual(['CNY', 'USD', 'HKD', 'EUR', 'JPY', 'GBP', 'AUD', 'CAD', 'SGD']);
    expect(list.slice(9)).toEqual(extra);
  });
});
