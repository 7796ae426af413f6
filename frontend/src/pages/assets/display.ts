// How the asset screens write amounts, XIRRs, dates and the liquidity bar, and which currencies the
// asset dialog offers.
import type { AssetLiquidity } from '../../api/types';
import { parseLocalDate } from '../../lib/dates';
import { fixedText, localeDigits, minusSign, signedMoney } from '../../lib/formatDisplayNumber';

export const MASK = '****';

// A field whose characters are hidden in privacy mode while it stays editable.
export const MASKED_FIELD = '[-webkit-text-security:disc]';

const wholeDigits = (value: number, locale?: string) => localeDigits(Math.round(Math.abs(value)), 0, locale);

// The rounded value with digit grouping, or the mask; no symbol. The sign stays under the mask; a
// value that rounds to 0 has none.
export function wholeNumber(value: number, privacy: boolean, locale?: string): string {
  const digits = wholeDigits(value, locale);
  return `${minusSign(value, digits)}${privacy ? MASK : digits}`;
}

// The symbol and the rounded value, the sign first ($12,345, -$5,000, $****, -$****).
export function formatAmount(value: number, symbol: string, privacy: boolean, locale?: string): string {
  return signedMoney(value, symbol, wholeDigits(value, locale), privacy);
}

// "+1,234" for a gain (and for what rounds to 0), "-56" for a loss; amounts are masked, the sign stays.
export function formatSignedPnl(pnl: number, privacy: boolean, locale?: string): string {
  const digits = wholeDigits(pnl, locale);
  return `${minusSign(pnl, digits) || '+'}${privacy ? MASK : digits}`;
}

// A yearly fraction as a percentage with one decimal, "—" when there is none.
export function formatXirr(xirr: number | null | undefined): string {
  return xirr === null || xirr === undefined || !Number.isFinite(xirr) ? '—' : `${fixedText(xirr * 100, 1)}%`;
}

// "Mar 5, 2026" in English; "—" without a date; a text that is no date shows unchanged.
export function formatSnapshotDate(text: string | undefined | null, locale?: string): string {
  if (!text) return '—';
  const date = parseLocalDate(text);
  if (!date) return text;
  return date.toLocaleDateString(locale, { year: 'numeric', month: 'short', day: 'numeric' });
}

export interface AllocationSegment {
  id: string;
  label: string;
  value: number;
  color: string;
  detail?: string;
}

export interface DrawnSegment extends AllocationSegment {
  share: number;
}

// The segments above 0 with their share of the total, negatives counted as 0; none when the total is not above 0.
export function drawnSegments(segments: AllocationSegment[]): DrawnSegment[] {
  const total = segments.reduce((sum, segment) => sum + Math.max(segment.value, 0), 0);
  if (!(total > 0)) return [];
  return segments
    .filter((segment) => segment.value > 0)
    .map((segment) => ({ ...segment, share: (segment.value / total) * 100 }));
}

export const LIQUIDITY_STYLES: Record<AssetLiquidity, { color: string; longKey: string; shortKey: string }> = {
  very_high: {
    color: 'hsl(var(--chart-7))',
    longKey: 'assets.form.liquidityVeryHigh',
    shortKey: 'assets.form.liquidityVeryHighShort',
  },
  high: {
    color: 'hsl(var(--chart-2))',
    longKey: 'assets.form.liquidityHigh',
    shortKey: 'assets.form.liquidityHighShort',
  },
  medium: {
    color: 'hsl(var(--chart-6))',
    longKey: 'assets.form.liquidityMedium',
    shortKey: 'assets.form.liquidityMediumShort',
  },
  low: { color: 'hsl(var(--chart-8))', longKey: 'assets.form.liquidityLow', shortKey: 'assets.form.liquidityLowShort' },
};

export const ASSET_CURRENCIES = ['CNY', 'USD', 'HKD', 'EUR', 'JPY', 'GBP', 'AUD', 'CAD', 'SGD'] as const;

// The nine codes, then the base currency and the edited asset's own currency when they are not among them.
export function dialogCurrencies(base: string | null, own?: string): string[] {
  const list: string[] = [...ASSET_CURRENCIES];
  for (const code of [base, own]) if (code && !list.includes(code)) list.push(code);
  return list;
}
