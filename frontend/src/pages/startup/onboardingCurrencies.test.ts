import { describe, expect, it } from 'vitest';

import { filterCurrencies } from './onboardingCurrencies';

describe('set-up filter', () => {
  it.each([
    ['', 15],
    ['yen', ['JPY']],
    ['YEN', ['JPY']],
    ['元', ['USD', 'EUR', 'JPY', 'HKD', 'SGD', 'AUD', 'CAD', 'KRW', 'NZD']],
    ['chf', ['CHF']],
    ['dollar', ['USD', 'HKD', 'SGD', 'AUD', 'CAD', 'TWD', 'NZD']],
    ['zz', []],
  ])('%j', (text, expected) => {
    const codes = filterCurrencies(text).map((entry) => entry.code);
    if (typeof expected === 'number') expect(codes).toHaveLength(expected);
    else expect(codes).toEqual(expected);
  });
});
