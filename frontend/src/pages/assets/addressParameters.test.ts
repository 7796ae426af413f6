import { describe, expect, it } from 'vitest';

import { readAddressParameters, withoutAddressParameters } from './addressParameters';

describe('readAddressParameters', () => {
  it.each([
    ['', null],
    ['tab=x', null],
    ['risk=high&new=1', { filters: { filterRisk: ['high'] }, openNewAsset: true }],
    ['risk=extreme', { filters: {}, openNewAsset: false }],
    ['liquidity=very_high', { filters: { filterLiquidity: ['very_high'] }, openNewAsset: false }],
    ['liquidity=VeryHigh', { filters: {}, openNewAsset: false }],
    ['category=Cash%20box', { filters: { searchQuery: 'Cash box' }, openNewAsset: false }],
    ['new=2', { filters: {}, openNewAsset: false }],
  ])('%j', (query, expected) => {
    expect(readAddressParameters(new URLSearchParams(query))).toEqual(expected);
  });
  it('removes only its own four parameters', () => {
    expect(withoutAddressParameters(new URLSearchParams('risk=low&x=1&new=1&category=a')).toString()).toBe('x=1');
  });
});
