// The net-worth chart's rules: the range window, the change over it, the value axis and its
// labels, and where the life events sit.
import type { LifeEvent, TimelinePoint } from '../../api/types';
import { parseLocalDate, shiftDateText, shiftMonths } from '../../lib/dates';
import { signedMoney } from '../../lib/formatDisplayNumber';
import { firstItem, lastItem } from '../../lib/listItems';

export const RANGES = ['1M', '6M', '1Y', '3Y', '5Y', 'MAX'] as const;
export type TimelineRange = (typeof RANGES)[number];

const RANGE_MONTHS: Record<Exclude<TimelineRange, 'MAX'>, number> = { '1M': 1, '6M': 6, '1Y': 12, '3Y': 36, '5Y': 60 };

// The points from the last point's date moved back by the range (not from today).
export function sliceTimelineRange(points: TimelinePoint[], range: TimelineRange): TimelinePoint[] {
  const newest = points.at(-1);
  if (!newest || range === 'MAX') return points;
  const from = shiftDateText(newest.date, -RANGE_MONTHS[range]);
  return from === null ? points : points.filter((point) => point.date >= from);
}

export const pointValue = (point: TimelinePoint) => Number.parseFloat(point.total_base_amount) || 0;

export interface RangeChange {
  change: number;
  // none where the start gives no meaningful base: zero, tiny beside the end, or of the other sign
  pct: number | null;
  direction: 'flat' | 'up' | 'down';
}

// A start below this share of the end reads as a start from nothing.
const NEAR_ZERO_SHARE = 0.01;

export function rangeChange(points: TimelinePoint[]): RangeChange {
  if (points.length < 2) return { change: 0, pct: 0, direction: 'flat' };
  const first = pointValue(firstItem(points));
  const last = pointValue(lastItem(points));
  const change = last - first;
  const meaningfulBase = first !== 0 && Math.abs(first) >= NEAR_ZERO_SHARE * Math.abs(last) && first * last >= 0;
  const pct = meaningfulBase ? (change / Math.abs(first)) * 100 : null;
  const direction = Math.abs(change) < 0.01 ? 'flat' : change >= 0 ? 'up' : 'down';
  return { change, pct, direction };
}

export interface ValueAxis {
  domain: [number, number];
  ticks: number[];
}

// A padded domain on a round step. The floor at 0 holds only while no value is negative.
export function valueAxis(values: number[]): ValueAxis | null {
  if (values.length === 0) return null;
  const lo = Math.min(...values);
  const hi = Math.max(...values);
  const span = hi - lo;
  const pad = span !== 0 ? span * 0.12 : Math.abs(hi) * 0.1 || 1;
  const bottom = lo >= 0 ? Math.max(0, lo - pad) : lo - pad;
  const top = hi + pad;
  const raw = (top - bottom) / 5;
  const magnitude = raw === 0 ? 1 : 10 ** Math.floor(Math.log10(raw));
  const n = raw / magnitude;
  const step = magnitude * (n >= 5 ? 10 : n >= 2 ? 5 : n >= 1 ? 2 : 1);
  const lower = Math.floor(bottom / step) * step;
  const upper = Math.ceil(top / step) * step;
  const count = Math.round((upper - lower) / step) + 1;
  return { domain: [lower, upper], ticks: Array.from({ length: count }, (_, index) => lower + index * step) };
}

// The minus sign goes before the symbol, as on every amount of the page.
export function axisLabel(value: number, symbol: string, privacy: boolean): string {
  if (privacy) return '';
  const magnitude = Math.abs(value);
  let digits: string;
  if (magnitude >= 1_000_000) digits = `${(magnitude / 1_000_000).toFixed(1)}M`;
  else if (magnitude >= 10_000) digits = `${(magnitude / 1000).toFixed(0)}k`;
  else if (magnitude >= 1000) digits = `${(magnitude / 1000).toFixed(1)}k`;
  else digits = magnitude.toFixed(0);
  return signedMoney(value, symbol, digits);
}

// The instant of a point's day (local midnight), its place on the time-scaled date axis.
export const pointTime = (date: string) => parseLocalDate(date)?.getTime() ?? Number.NaN;

const TICK_MONTHS = [1, 2, 3, 6, 12, 24, 60, 120];

// Month starts between `first` and `last` (instants), on the smallest step of months that gives at
// most `most` of them; a range inside one month gets its two ends.
export function dateTicks(first: number, last: number, most = 6): number[] {
  const start = new Date(first);
  const months =
    (new Date(last).getFullYear() - start.getFullYear()) * 12 + new Date(last).getMonth() - start.getMonth();
  const step = TICK_MONTHS.find((candidate) => months / candidate <= most) ?? lastItem(TICK_MONTHS);
  const ticks: number[] = [];
  // month starts counted from January, so a yearly step falls on Januaries
  const origin = new Date(start.getFullYear(), 0, 1);
  for (let index = 0; ; index += step) {
    const tick = shiftMonths(origin, index).getTime();
    if (tick > last) break;
    if (tick >= first) ticks.push(tick);
  }
  return ticks.length > 0 ? ticks : [first, last];
}

// Wide enough for the longest label (a symbol like "NT$" or "MOP$" takes room), 56 px at least.
export function valueAxisWidth(labels: string[]): number {
  const longest = Math.max(0, ...labels.map((label) => label.length));
  return Math.max(56, longest * 7 + 10);
}

export interface EventMarker {
  event: LifeEvent;
  date: string;
  value: number;
}

export interface PlacedEvents {
  markers: EventMarker[];
  // point date -> the events placed on it, for the tooltip
  byDate: Map<string, LifeEvent[]>;
}

// Each event within the ranged points sits on the first point not before its date.
export function placeLifeEvents(points: TimelinePoint[], events: LifeEvent[]): PlacedEvents {
  const placed: PlacedEvents = { markers: [], byDate: new Map() };
  const firstPoint = points.at(0);
  const lastPoint = points.at(-1);
  if (!firstPoint || !lastPoint) return placed;
  for (const event of events) {
    if (event.event_date < firstPoint.date || event.event_date > lastPoint.date) continue;
    const point = points.find((candidate) => candidate.date >= event.event_date) ?? lastPoint;
    placed.markers.push({ event, date: point.date, value: pointValue(point) });
    placed.byDate.set(point.date, [...(placed.byDate.get(point.date) ?? []), event]);
  }
  return placed;
}
