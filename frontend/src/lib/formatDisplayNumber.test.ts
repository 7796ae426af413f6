import { describe, expect, it } from 'vitest';

import {
  amountDigits,
  currencyDecimals,
  type DisplayNumberOptions,
  formatDisplayNumber,
  priceDigits,
  rateDigits,
} from './formatDisplayNumber';

describe('formatDisplayNumber', () => {
  const cases: [number, DisplayNumberOptions, string][] = [
    [-1234.5, { format: 'currency', currencySymbol: '$', locale: 'en' }, '-$1,234.50'],
    [-1234.5, { format: 'currency', currencySymbol: '¥', prefix: '+', locale: 'en' }, '-+¥1,234.50'],
    [1234.5, { format: 'currency', currencySymbol: '€', decimals: 0, suffix: ' net', locale: 'en' }, '€1,235 net'],
    [1234567, { format: 'compact', currencySymbol: '$', locale: 'en' }, '$1.2M'],
    [999, { format: 'compact', locale: 'en' }, '999'],
    [999_999, { format: 'compact', locale: 'en' }, '1000k'],
    [1_000_000, { format: 'compact', locale: 'en' }, '1.0M'],
    [-2_500_000_000, { format: 'compact', currencySymbol: '$', locale: 'en' }, '-$2.5B'],
    [3.4e12, { format: 'compact', locale: 'en' }, '3.4T'],
    [-12.345, { format: 'percent', prefix: '~', locale: 'en' }, '~-12.35%'],
    [5, { format: 'percent', decimals: 1, suffix: ' p.a.', locale: 'en' }, '5.0% p.a.'],
    [1234.5, { locale: 'de' }, '1.234,50'],
    [7, { decimals: 0, prefix: '#', suffix: ' items', locale: 'en' }, '#7 items'],
    // a negative value that shows as zero is zero: no "$-0", "-$0.00" or "-0.00%"
    [-0.004, { format: 'currency', currencySymbol: '$', locale: 'en' }, '$0.00'],
    [-0.4, { format: 'compact', currencySymbol: '$', locale: 'en' }, '$0'],
    [-0.001, { format: 'percent', locale: 'en' }, '0.00%'],
    [-0.001, { decimals: 1, locale: 'en' }, '0.0'],
    // an amount in a currency carries its minor units, at most `decimals` of them
    [1234.5, { format: 'currency', currency: 'JPY', currencySymbol: '¥', locale: 'en' }, '¥1,235'],
    [-1234.5, { format: 'currency', currency: 'KRW', currencySymbol: '₩', decimals: 2, locale: 'ko' }, '-₩1,235'],
    [1.2345, { format: 'currency', currency: 'BHD', currencySymbol: 'BD', locale: 'en' }, 'BD1.235'],
    [1234.5, { format: 'currency', currency: 'BHD', currencySymbol: 'BD', decimals: 0, locale: 'en' }, 'BD1,235'],
    [1234.5, { format: 'currency', currency: 'USD', currencySymbol: '$', locale: 'en' }, '$1,234.50'],
    [-0.4, { format: 'currency', currency: 'JPY', currencySymbol: '¥', locale: 'en' }, '¥0'],
    // the code of a figure that is no amount changes nothing
    [12.345, { format: 'percent', currency: 'JPY', locale: 'en' }, '12.35%'],
  ];
  it.each(cases)('%d with %o reads %s', (value, options, text) => {
    expect(formatDisplayNumber(value, options)).toBe(text);
  });
});

describe('figures in a currency and rates', () => {
  it('takes the minor units of a currency from the runtime, 2 for no code or a malformed one', () => {
    const cases: [string | null, number][] = [
      ['JPY', 0],
      ['KRW', 0],
      ['USD', 2],
      ['CNY', 2],
      ['BHD', 3],
      [null, 2],
      ['not a code', 2],
    ];
    for (const [code, units] of cases) expect(currencyDecimals(code), String(code)).toBe(units);
  });

  it('writes amounts with their minor units and unit prices with at least them', () => {
    const cases: [(value: number, code: string, locale: string) => string, number, string, string, string][] = [
      [amountDigits, 1_500_000, 'JPY', 'ja', '1,500,000'],
      [amountDigits, 2_000_000.4, 'KRW', 'ko', '2,000,000'],
      [amountDigits, 1234.5, 'USD', 'de', '1.234,50'],
      [amountDigits, 0.1234, 'BHD', 'en', '0.123'],
      [priceDigits, 1500, 'JPY', 'en', '1,500'],
      [priceDigits, 1234.5, 'JPY', 'en', '1,234.5'],
      [priceDigits, 12.3, 'USD', 'en', '12.30'],
      [priceDigits, 12.3456, 'USD', 'en', '12.35'],
      [priceDigits, 1.2, 'BHD', 'en', '1.200'],
    ];
    for (const [digits, value, code, locale, text] of cases)
      expect(digits(value, code, locale), `${value} ${code}`).toBe(text);
  });

  it('writes a rate with its significant digits, never fewer decimals than two would show', () => {
    const cases: [number, string, string][] = [
      [0.0067, 'en', '0.0067'],
      [0.006712345, 'en', '0.00671235'],
      [0.000012345678, 'en', '0.0000123457'],
      [7.123456, 'en', '7.12346'],
      [7.2, 'en', '7.2'],
      [1, 'en', '1'],
      [156.789123, 'en', '156.789'],
      [1_234_567.891, 'en', '1,234,567.89'],
      [0.1375, 'de', '0,1375'],
    ];
    for (const [value, locale, text] of cases) expect(rateDigits(value, locale), String(value)).toBe(text);
  });
});
