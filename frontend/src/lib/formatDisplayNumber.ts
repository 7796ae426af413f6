// The text of one displayed number (what AnimatedNumber shows for a value).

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

function fixed(value: number, decimals: number, locale?: string, useGrouping = true): string {
  return value.toLocaleString(locale, {
    minimumFractionDigits: decimals,
    maximumFractionDigits: decimals,
    useGrouping,
  });
}

// Thresholds are inclusive: 1,000,000 reads 1.0M and 999,999 reads 1000k (compact digits are not
// grouped).
function compactDigits(magnitude: number, locale?: string): string {
  if (magnitude >= 1e12) return `${fixed(magnitude / 1e12, 1, locale, false)}T`;
  if (magnitude >= 1e9) return `${fixed(magnitude / 1e9, 1, locale, false)}B`;
  if (magnitude >= 1e6) return `${fixed(magnitude / 1e6, 1, locale, false)}M`;
  if (magnitude >= 1000) return `${fixed(Math.round(magnitude / 1000), 0, locale, false)}k`;
  return fixed(Math.round(magnitude), 0, locale, false);
}

export function formatDisplayNumber(value: number, options: DisplayNumberOptions = {}): string {
  const { format = 'number', decimals = 2, currencySymbol = '', prefix = '', suffix = '', locale } = options;
  const sign = value < 0 ? '-' : '';
  switch (format) {
    case 'currency':
      // The minus sign comes before the prefix and the symbol.
      return `${sign}${prefix}${currencySymbol}${fixed(Math.abs(value), decimals, locale)}${suffix}`;
    case 'compact':
      return `${sign}${prefix}${currencySymbol}${compactDigits(Math.abs(value), locale)}${suffix}`;
    case 'percent':
      return `${prefix}${fixed(value, decimals, locale)}%${suffix}`;
    case 'number':
      return `${prefix}${fixed(value, decimals, locale)}${suffix}`;
  }
}
