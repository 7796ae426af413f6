// The snapshots page's rules: quick ranges, filtering and ordering of valuations and life events,
// the statistics strip and the asset paths.
import { isLiability } from '../../api/assetValue';
import type { Asset, AssetCategory, AssetSnapshot, Institution, LifeEvent } from '../../api/types';
import { parseLocalDate, parseUtcDateTime, shiftMonths, todayLocal } from '../../lib/dates';
import { firstItem, itemAt } from '../../lib/listItems';
import { snapshotRate } from '../assetDetail/performance';

export const QUICK_RANGES = ['1M', '3M', '6M', '1Y', 'MAX'] as const;
export type QuickRange = (typeof QUICK_RANGES)[number];
const QUICK_MONTHS: Record<Exclude<QuickRange, 'MAX'>, number> = { '1M': 1, '3M': 3, '6M': 6, '1Y': 12 };

export interface Bounds {
  start: Date | null;
  end: Date | null;
}

export function quickRangeBounds(range: QuickRange, now: Date = new Date()): Bounds {
  if (range === 'MAX') return { start: null, end: null };
  return { start: shiftMonths(now, -QUICK_MONTHS[range]), end: now };
}

export type SortOrder = 'desc' | 'asc';

// Keeps the dated items within the bounds (local calendar days, both ends inclusive).
function withinBounds<T>(items: T[], bounds: Bounds, dateOf: (item: T) => string): T[] {
  if (!bounds.start && !bounds.end) return items;
  const lower = bounds.start ? todayLocal(bounds.start) : '0000-01-01';
  const upper = bounds.end ? todayLocal(bounds.end) : '9999-12-31';
  return items.filter((item) => {
    const date = dateOf(item);
    return lower <= date && date <= upper;
  });
}

const valuationDate = (snapshot: AssetSnapshot) => snapshot.snapshot_date || snapshot.created_at.slice(0, 10);

// The distinct values of `keys`, ascending.
function distinctAscending(keys: Float64Array): Float64Array {
  const sorted = keys.slice().sort();
  let count = 0;
  for (let index = 0; index < sorted.length; index += 1) {
    const key = itemAt(sorted, index);
    if (count === 0 || key !== itemAt(sorted, count - 1)) sorted[count++] = key;
  }
  return sorted.subarray(0, count);
}

// Where `key` stands in the ascending `values`, which hold it.
function positionOf(values: Float64Array, key: number): number {
  let low = 0;
  let high = values.length - 1;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if (itemAt(values, middle) < key) low = middle + 1;
    else high = middle;
  }
  return low;
}

// Each loaded list's orders, kept as long as the list is: a render that React sets aside and starts
// again, a later visit to the page or a sort order toggled back finds its order made.
const orders = new WeakMap<AssetSnapshot[], Partial<Record<SortOrder, AssetSnapshot[]>>>();

// Every valuation ordered by the time of recording, equal instants in stored order. The list given
// back is shared: callers do not change it.
export function recordingOrder(snapshots: AssetSnapshot[], order: SortOrder): AssetSnapshot[] {
  const held = orders.get(snapshots)?.[order];
  if (held) return held;
  const ordered = placeByRecording(snapshots, order);
  orders.set(snapshots, { ...orders.get(snapshots), [order]: ordered });
  return ordered;
}

// A ledger can hold a hundred thousand rows: each instant is read once (rows stamped alike come
// together, as one import or seeding writes them), and the rows are placed by a counting sort over
// the ranks of the distinct instants, with no comparison callback.
function placeByRecording(snapshots: AssetSnapshot[], order: SortOrder): AssetSnapshot[] {
  const count = snapshots.length;
  // The instant of recording: the time stamp, or the date at local midnight when none reads.
  const keys = new Float64Array(count);
  let stampText: string | null = null;
  let stamp: number | null = null;
  for (let index = 0; index < count; index += 1) {
    const snapshot = itemAt(snapshots, index);
    if (snapshot.created_at !== stampText) {
      stampText = snapshot.created_at;
      stamp = stampText ? (parseUtcDateTime(stampText)?.getTime() ?? null) : null;
    }
    keys[index] = stamp ?? parseLocalDate(snapshot.snapshot_date)?.getTime() ?? 0;
  }
  const instants = distinctAscending(keys);
  const ranks = new Uint32Array(count);
  // next[r]: where the next row of rank r goes (the rows of all lower ranks come first)
  const next = new Uint32Array(instants.length + 1);
  for (let index = 0; index < count; index += 1) {
    const position = positionOf(instants, itemAt(keys, index));
    const rank = order === 'asc' ? position : instants.length - 1 - position;
    ranks[index] = rank;
    next[rank + 1] = itemAt(next, rank + 1) + 1;
  }
  for (let rank = 1; rank < next.length; rank += 1) next[rank] = itemAt(next, rank) + itemAt(next, rank - 1);
  const ordered = new Array<AssetSnapshot>(count);
  for (let index = 0; index < count; index += 1) {
    const rank = itemAt(ranks, index);
    const place = itemAt(next, rank);
    ordered[place] = itemAt(snapshots, index);
    next[rank] = place + 1;
  }
  return ordered;
}

// The ordered valuations within the bounds, by valuation date: filtering keeps the order, so a new
// range costs one pass and no sort.
export const snapshotsWithin = (ordered: AssetSnapshot[], bounds: Bounds) =>
  withinBounds(ordered, bounds, valuationDate);

export function visibleEvents(events: LifeEvent[], bounds: Bounds, order: SortOrder): LifeEvent[] {
  const direction = order === 'desc' ? -1 : 1;
  const day = (event: LifeEvent) => parseLocalDate(event.event_date)?.getTime() ?? 0;
  return [...withinBounds(events, bounds, (event) => event.event_date)].sort((a, b) => (day(a) - day(b)) * direction);
}

export interface LedgerStatistics {
  total: number;
  coveredMonths: number;
  latest: number;
  avgChange: number;
}

// Net worth at the end of every month that has a valuation: each asset's latest valuation so far
// (amount × rate) carried forward, liabilities subtracted.
export function ledgerStatistics(snapshots: AssetSnapshot[], assets: Record<string, Asset>): LedgerStatistics {
  // Ordered by valuation date, equal dates in stored order: the valuations gathered by date (there
  // are far fewer dates than valuations) and the dates sorted.
  const byDate = new Map<string, AssetSnapshot[]>();
  for (const snapshot of snapshots) {
    const sameDay = byDate.get(snapshot.snapshot_date);
    if (sameDay) sameDay.push(snapshot);
    else byDate.set(snapshot.snapshot_date, [snapshot]);
  }
  const dates = [...byDate.keys()].sort();
  // Only an asset's last valuation in a month counts for that month, so only that one is read.
  const latestValue = new Map<string, number>();
  const lastInMonth = new Map<string, AssetSnapshot>();
  const monthly: number[] = [];
  let month: string | null = null;
  const close = () => {
    if (month === null) return;
    for (const [assetId, snapshot] of lastInMonth) {
      const amount = Number.parseFloat(snapshot.amount);
      const value = (Number.isNaN(amount) ? 0 : amount) * snapshotRate(snapshot);
      const asset = assets[assetId];
      latestValue.set(assetId, asset && isLiability(asset) ? -value : value);
    }
    lastInMonth.clear();
    let sum = 0;
    for (const value of latestValue.values()) sum += value;
    monthly.push(sum);
  };
  for (const date of dates) {
    const current = date.slice(0, 7);
    if (current !== month) {
      close();
      month = current;
    }
    for (const snapshot of byDate.get(date) ?? []) lastInMonth.set(snapshot.asset_id, snapshot);
  }
  close();
  const latest = monthly.at(-1) ?? 0;
  return {
    total: snapshots.length,
    coveredMonths: monthly.length,
    latest,
    avgChange: monthly.length >= 2 ? (latest - firstItem(monthly)) / (monthly.length - 1) : 0,
  };
}

export interface AssetPath {
  full: string;
  short: string;
  assetName: string;
}

export function buildAssetPaths(
  institutions: Record<string, Institution>,
  categories: Record<string, AssetCategory>,
  assets: Record<string, Asset>,
): Map<string, AssetPath> {
  const paths = new Map<string, AssetPath>();
  for (const asset of Object.values(assets)) {
    const category = categories[asset.category_id];
    const institution = category ? institutions[category.institution_id] : undefined;
    const short = `${institution?.name ?? '?'} / ${category?.name ?? '?'}`;
    paths.set(asset.id, { full: `${short} / ${asset.name}`, short, assetName: asset.name });
  }
  return paths;
}
