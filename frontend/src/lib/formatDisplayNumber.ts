// The text of one displayed number (what AnimatedNumber shows for a value), and the page's one
// form of a signed amount: the minus sign before everything else ("-$1,234"), and none on a value
// that shows as zero ("$0", never "$-0" or "-0.00%"). An amount in a currency carries that currency's
// minor units (yen none, dinar three); an exchange rate its significant digits.

export type NumberFormat = 'number' | 'currency' | 'percent' | 'compact';

export interface DisplayNumberOptions {
  format?: NumberFormat;
  // At most; a currency's amounts never show more than its minor units. Default: those units, else 2.
  decimals?: number;
  // The ISO code of a 'currency' figure.
  currency?: string | null;
  currencySymbol?: string;
  prefix?: string;
  suffix?: string;
  // none: the runtime's default locale
  locale?: string;
}

// Making a formatter is the costly part of formatting a number: one is kept per kind.
const formatters = new Map<string, Intl.NumberFormat>();

function formatter(kind: string, make: () => Intl.NumberFormat): Intl.NumberFormat {
  let held = formatters.get(kind);
  if (!held) {
    held = make();
    formatters.set(kind, held);
  }
  return held;
}

// The digits of a value in a locale (grouped unless asked otherwise), with `decimals` decimals
// (`most` of them at most, when more than `decimals`; by default exactly `decimals`).
export function localeDigits(
  value: number,
  decimals: number,
  locale?: string,
  useGrouping = true,
  most = decimals,
): string {
  const format = formatter(
    `${locale ?? ''}|${decimals}|${most}|${useGrouping}`,
    () =>
      new Intl.NumberFormat(locale, {
        minimumFractionDigits: decimals,
        maximumFractionDigits: Math.max(most, decimals),
        useGrouping,
      }),
  );
  return format.format(value);
}

const minorUnits = new Map<string, number>();

// The decimals an amount in `code` carries: its ISO 4217 minor units as the runtime holds them (JPY
// and KRW 0, BHD 3); 2 without a code or for one the runtime refuses.
export function currencyDecimals(code: string | null | undefined): number {
  if (!code) return 2;
  let units = minorUnits.get(code);
  if (units === undefined) {
    try {
      units = new Intl.NumberFormat('en', { style: 'currency', currency: code }).resolvedOptions()
        .maximumFractionDigits;
    } catch {
      // not a well-formed code
    }
    units ??= 2;
    minorUnits.set(code, units);
  }
  return units;
}

// An amount in `code`: grouped, with the currency's minor units.
export const amountDigits = (value: number, code: string | null | undefined, locale?: string) =>
  localeDigits(value, currencyDecimals(code), locale);

// A unit price in `code`: the currency's minor units, and up to two decimals where it has fewer
// (a yen price of 1,234.5 keeps its half).
export function priceDigits(value: number, code: string | null | undefined, locale?: string): string {
  const units = currencyDecimals(code);
  return localeDigits(value, units, locale, true, Math.max(units, 2));
}

// An exchange rate with up to six significant digits and never fewer decimals than two would show,
// trailing zeros dropped: 0.0067, 7.12346, 1, 1,234,567.89.
export function rateDigits(value: number, locale?: string): string {
  const format = formatter(
    `${locale ?? ''}|rate`,
    () =>
      new Intl.NumberFormat(locale, {
        maximumSignificantDigits: 6,
        maximumFractionDigits: 2,
        roundingPriority: 'morePrecision',
      }),
  );
  return format.format(value);
}

// A stored decimal text (an amount, a rate) as `digits` write its value; "-" for a text that is no number.
export function decimalText(text: string, digits: (value: number) => string): string {
  const value = Number.parseFloat(text);
  return Number.isNaN(value) ? '-' : digits(value);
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
  const { format = 'number', currencySymbol = '', prefix = '', suffix = '', locale } = options;
  const units = format === 'currency' && options.currency ? currencyDecimals(options.currency) : undefined;
  const decimals = Math.min(options.decimals ?? units ?? 2, units ?? Infinity);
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
