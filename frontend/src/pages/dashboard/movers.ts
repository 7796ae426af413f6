// The top movers: price points, profit and loss per asset, the lifecycle volatility and the list
// as the card shows it.
import { assetValue, isLiability } from '../../api/assetValue';
import type { Asset, AssetSnapshot } from '../../api/types';

export interface PricePoint {
  date: string;
  value: number;
}

// Unit prices above 0 per asset id, in ascending date order.
export function moverPricePoints(snapshots: AssetSnapshot[]): Map<string, PricePoint[]> {
  const points = new Map<string, PricePoint[]>();
  for (const snapshot of snapshots) {
    const value = Number.parseFloat(snapshot.unit_price);
    if (!Number.isFinite(value) || value <= 0) continue;
    const list = points.get(snapshot.asset_id) ?? [];
    list.push({ date: snapshot.snapshot_date, value });
    points.set(snapshot.asset_id, list);
  }
  for (const list of points.values()) list.sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
  return points;
}

// The spread of the recorded prices (and today's) around the average cost, in percentage points.
export function lifecycleVolatility(asset: Asset, points: PricePoint[], costBasis: number): number {
  const unit = Number(asset.current_unit_price);
  const quantity = Math.abs(Number(asset.current_quantity) || 0);
  const averageCost = quantity > 0 ? Math.abs(costBasis) / quantity : 0;
  const series = points.map((point) => point.value);
  if (Number.isFinite(unit) && unit > 0) series.push(unit);
  const base = averageCost > 0 ? averageCost : series[0];
  if (base === undefined || !(base >= 0.000001) || series.length < 2) return 0;
  const deviations = series.map((price) => ((price - base) / base) * 100);
  return Math.max(...deviations) - Math.min(...deviations);
}

export interface MoverRow extends Asset {
  current: number;
  cost: number;
  delta: number;
  pct: number;
  volatility: number;
}

const present = (value: number | null | undefined): value is number => value !== null && value !== undefined;
const firstNonZero = (preferred: number | null | undefined, fallback: number | null | undefined) =>
  present(preferred) && preferred !== 0 ? preferred : (fallback ?? 0);
const percentOf = (delta: number, of: number) => (of !== 0 ? (delta / of) * 100 : 0);

export function buildMoverRows(assets: Asset[], pricePoints: Map<string, PricePoint[]>): MoverRow[] {
  return assets.map((asset) => {
    let current = assetValue(asset, 'absent');
    const cost = present(asset.adjusted_cost_basis_base)
      ? asset.adjusted_cost_basis_base
      : (asset.adjusted_cost_basis ?? 0);
    let delta = current - cost;
    let pct = percentOf(delta, cost);
    if (asset.status === 'archived') {
      delta = firstNonZero(asset.realized_pnl_base, asset.realized_pnl);
      pct = percentOf(delta, firstNonZero(asset.cumulative_invested_base, asset.cumulative_invested));
      current = 0;
    } else if (isLiability(asset)) {
      delta = -(current - cost);
      pct = percentOf(delta, cost);
    }
    const volatilityCost = asset.adjusted_cost_basis ? asset.adjusted_cost_basis : cost;
    const volatility = lifecycleVolatility(asset, pricePoints.get(asset.id) ?? [], volatilityCost);
    return { ...asset, current, cost, delta, pct, volatility };
  });
}

export type MoverTab = 'all' | 'winners' | 'losers';

export const SORT_KEYS = [
  'amountDesc',
  'amountAsc',
  'pctDesc',
  'pctAsc',
  'volatilityDesc',
  'volatilityAsc',
  'currentValueDesc',
  'currentValueAsc',
] as const;
export type MoverSortKey = (typeof SORT_KEYS)[number];

const SORT_FIELDS: Record<MoverSortKey, [keyof Pick<MoverRow, 'delta' | 'pct' | 'volatility' | 'current'>, 1 | -1]> = {
  amountDesc: ['delta', -1],
  amountAsc: ['delta', 1],
  pctDesc: ['pct', -1],
  pctAsc: ['pct', 1],
  volatilityDesc: ['volatility', -1],
  volatilityAsc: ['volatility', 1],
  currentValueDesc: ['current', -1],
  currentValueAsc: ['current', 1],
};

export const COLLAPSED_ROWS = 12;
const TAB_ROWS = 5;

// The rows of a tab, searched (untrimmed, any case) and sorted; winners and losers show five.
export function listMovers(rows: MoverRow[], tab: MoverTab, sortKey: string, search: string): MoverRow[] {
  const needle = search.toLowerCase();
  const kept = rows.filter(
    (row) =>
      (tab === 'winners' ? row.delta > 0 : tab === 'losers' ? row.delta < 0 : true) &&
      row.name.toLowerCase().includes(needle),
  );
  const [field, order] = SORT_FIELDS[sortKey as MoverSortKey] ?? SORT_FIELDS.amountDesc;
  const sorted = [...kept].sort((a, b) => (a[field] - b[field]) * order);
  return tab === 'all' ? sorted : sorted.slice(0, TAB_ROWS);
}

// Choosing a tab resets the sort to its natural order; "all" keeps the current key.
export function sortKeyForTab(tab: MoverTab, current: string): string {
  return tab === 'winners' ? 'amountDesc' : tab === 'losers' ? 'amountAsc' : current;
}

export const readDensity = (stored: string | null) => (stored === 'compact' ? 'compact' : 'comfortable');
