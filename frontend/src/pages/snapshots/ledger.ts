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

// The instant a valuation was recorded (its date at local midnight when no time stamp is kept).
export function recordedAt(snapshot: AssetSnapshot): number {
  const stamp = snapshot.created_at ? parseUtcDateTime(snapshot.created_at) : null;
  return (stamp ?? parseLocalDate(snapshot.snapshot_date))?.getTime() ?? 0;
}

// Every valuation ordered by the time of recording (each instant read once, not once a comparison: a
// ledger can hold a hundred thousand rows). Equal instants keep their stored order.
export function recordingOrder(snapshots: AssetSnapshot[], order: SortOrder): AssetSnapshot[] {
  const direction = order === 'desc' ? -1 : 1;
  const keys = new Float64Array(snapshots.length);
  const positions = new Uint32Array(snapshots.length);
  snapshots.forEach((snapshot, index) => {
    keys[index] = recordedAt(snapshot);
    positions[index] = index;
  });
  positions.sort((a, b) => (itemAt(keys, a) - itemAt(keys, b)) * direction || a - b);
  return Array.from(positions, (index) => itemAt(snapshots, index));
}

// The ordered valuations within the bounds, by valuation date: filtering keeps the order, so a new
// range costs one pass and no sort.
export const snapshotsWithin = (ordered: AssetSnapshot[], bounds: Bounds) =>
  withinBounds(ordered, bounds, valuationDate);

export const visibleSnapshots = (snapshots: AssetSnapshot[], bounds: Bounds, order: SortOrder) =>
  snapshotsWithin(recordingOrder(snapshots, order), bounds);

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
  const latestValue = new Map<string, number>();
  const monthly: number[] = [];
  let month: string | null = null;
  const close = () => {
    if (month === null) return;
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
    for (const snapshot of byDate.get(date) ?? []) {
      const amount = Number.parseFloat(snapshot.amount);
      const value = (Number.isNaN(amount) ? 0 : amount) * snapshotRate(snapshot);
      const asset = assets[snapshot.asset_id];
      latestValue.set(snapshot.asset_id, asset && isLiability(asset) ? -value : value);
    }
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
