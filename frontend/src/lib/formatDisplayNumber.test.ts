import { describe, expect, it } from 'vitest';

import { formatDisplayNumber, type DisplayNumberOptions } from './formatDisplayNumber';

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
  ];
  it.each(cases)('%d with %o reads %s', (value, options, text) => {
    expect(formatDisplayNumber(value, options)).toBe(text);
  });
});
