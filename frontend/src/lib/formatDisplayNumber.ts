// The text of one displayed number (what AnimatedNumber shows for a value), and the page's one
// form of a signed amount: the minus sign before everything else ("-$1,234"), and none on a value
// that shows as zero ("$0", never "$-0" or "-0.00%").

export type NumberFormat = 'number' | 'currency' | 'percent' | 'compact';

export interface DisplayNumberOptions {
  format?: NumberFormat;
  decimals?: number;
  currencySymbol?: string;
  prefix?: string;
  suffix?: string;
  // none: the runtime's default locale
  locale?: string;
}

// Making a formatter is the costly part of formatting a number: one is kept per kind.
const formatters = new Map<string, Intl.NumberFormat>();

// The digits of a value in a locale (grouped unless asked otherwise), with exactly `decimals` decimals.
export function localeDigits(value: number, decimals: number, locale?: string, useGrouping = true): string {
  const kind = `${locale ?? ''}|${decimals}|${useGrouping}`;
  let formatter = formatters.get(kind);
  if (!formatter) {
    formatter = new Intl.NumberFormat(locale, {
      minimumFractionDigits: decimals,
      maximumFractionDigits: decimals,
      useGrouping,
    });
    formatters.set(kind, formatter);
  }
  return formatter.format(value);
}

// Thresholds are inclusive: 1,000,000 reads 1.0M and 999,999 reads 1000k (compact digits are not
// grouped).
function compactDigits(magnitude: number, locale?: string): string {
  if (magnitude >= 1e12) return `${localeDigits(magnitude / 1e12, 1, locale, false)}T`;
  if (magnitude >= 1e9) return `${localeDigits(magnitude / 1e9, 1, locale, false)}B`;
  if (magnitude >= 1e6) return `${localeDigits(magnitude / 1e6, 1, locale, false)}M`;
  if (magnitude >= 1000) return `${localeDigits(Math.round(magnitude / 1000), 0, locale, false)}k`;
  return localeDigits(Math.round(magnitude), 0, locale, false);
}

// "-" when `value` is negative and its written `digits` are not all zero.
export const minusSign = (value: number, digits: string) => (value < 0 && /[1-9]/.test(digits) ? '-' : '');

// `value.toFixed(decimals)` without a "-0": a negative value that shows as zero is zero.
export function fixedText(value: number, decimals: number): string {
  const digits = Math.abs(value).toFixed(decimals);
  return `${minusSign(value, digits)}${digits}`;
}

// The sign, then the symbol and the digits ("-$188,130"); under privacy the digits are masked and the sign stays.
export const signedMoney = (value: number, symbol: string, digits: string, privacy = false) =>
  `${minusSign(value, digits)}${symbol}${privacy ? '****' : digits}`;

export function formatDisplayNumber(value: number, options: DisplayNumberOptions = {}): string {
  const { format = 'number', decimals = 2, currencySymbol = '', prefix = '', suffix = '', locale } = options;
  const digits =
    format === 'compact' ? compactDigits(Math.abs(value), locale) : localeDigits(Math.abs(value), decimals, locale);
  const sign = minusSign(value, digits);
  switch (format) {
    case 'currency':
    case 'compact':
      // The minus sign comes before the prefix and the symbol.
      return `${sign}${prefix}${currencySymbol}${digits}${suffix}`;
    case 'percent':
      return `${prefix}${sign}${digits}%${suffix}`;
    case 'number':
      return `${prefix}${sign}${digits}${suffix}`;
  }
}
