// The assets screens' view of the overview's holdings: one item per holding, the filters, the
// totals, the liquidity shares, the institution tiles and the table order.
import { isLiability } from '../../api/assetValue';
import type { AssetLiquidity, AssetNature, AssetRisk, CategoryRef, Holding, InstitutionCard } from '../../api/types';
import { ALL_LIQUIDITIES, ALL_NATURES, ALL_RISKS } from '../../stores/filterStore';

export interface HoldingItem {
  id: string;
  name: string;
  currency: string;
  marketValue: number;
  baseMarketValue: number;
  costBasisBase: number;
  pnl: number;
  pnlPct: number;
  xirr: number | null;
  allocationPct: number;
  status: 'active' | 'archived' | 'hidden';
  nature: AssetNature;
  liquidity: AssetLiquidity;
  risk: AssetRisk;
  tags: string[];
  ticker?: string;
  latestSnapshotAge: number;
  latestSnapshotDate?: string;
  instId: string;
  instName: string;
  catId: string;
  catName: string;
}

// "VeryHigh" -> "very_high".
export function snakeCase(text: string): string {
  return text.replace(/([a-z0-9])([A-Z])/g, '$1_$2').toLowerCase();
}

function itemStatus(status: string): HoldingItem['status'] {
  const lower = status.toLowerCase();
  return lower === 'archived' || lower === 'hidden' ? lower : 'active';
}

export function toHoldingItem(holding: Holding): HoldingItem {
  const nature = snakeCase(holding.nature) as AssetNature;
  const sign = isLiability({ nature }) ? -1 : 1;
  return {
    id: holding.id,
    name: holding.name,
    currency: holding.currency,
    marketValue: holding.marketValue ?? 0,
    baseMarketValue: holding.baseMarketValue ?? 0,
    costBasisBase: holding.adjustedCostBasisBase ?? 0,
    pnl: sign * (holding.absolutePnl ?? 0),
    pnlPct: sign * (holding.absolutePnlPct ?? 0),
    xirr: holding.xirr ?? null,
    allocationPct: holding.portfolioAllocationPct ?? 0,
    status: itemStatus(holding.status),
    nature,
    liquidity: snakeCase(holding.liquidity) as AssetLiquidity,
    risk: holding.risk.toLowerCase() as AssetRisk,
    tags: holding.tags ?? [],
    ticker: holding.tickerSymbol ? holding.tickerSymbol : undefined,
    latestSnapshotAge: holding.latestSnapshotAge,
    latestSnapshotDate: holding.latestSnapshotDate || undefined,
    instId: holding.institutionId,
    instName: holding.institution,
    catId: holding.categoryId,
    catName: holding.category,
  };
}

// A liability counts negative wherever net worth is summed.
export const signedValue = (item: HoldingItem) => (isLiability(item) ? -item.baseMarketValue : item.baseMarketValue);

export function matchesSearch(item: HoldingItem, search: string): boolean {
  const needle = search.trim().toLowerCase();
  if (needle === '') return true;
  const haystack = [item.name, item.instName, item.catName, item.currency, item.ticker ?? '', item.tags.join(' ')]
    .join(' ')
    .toLowerCase();
  return haystack.includes(needle);
}

export interface HoldingFilters {
  risks: readonly AssetRisk[];
  liquidities: readonly AssetLiquidity[];
  natures: readonly AssetNature[];
  search: string;
}

export function filterHoldingItems(items: HoldingItem[], filters: HoldingFilters): HoldingItem[] {
  return items.filter(
    (item) =>
      filters.risks.includes(item.risk) &&
      filters.liquidities.includes(item.liquidity) &&
      filters.natures.includes(item.nature) &&
      matchesSearch(item, filters.search),
  );
}

// A search text, or any filter list that is not full.
export function isFiltered(filters: HoldingFilters): boolean {
  return (
    filters.search.trim() !== '' ||
    filters.risks.length < ALL_RISKS.length ||
    filters.liquidities.length < ALL_LIQUIDITIES.length ||
    filters.natures.length < ALL_NATURES.length
  );
}

// Σ xirr·|cost| over the items with an XIRR, divided by Σ |cost| over all; null when that is not above 0.
export function weightedXirr(items: HoldingItem[]): number | null {
  let weight = 0;
  let weighted = 0;
  for (const item of items) {
    const cost = Math.abs(item.costBasisBase);
    weight += cost;
    if (item.xirr !== null) weighted += item.xirr * cost;
  }
  return weight > 0 ? weighted / weight : null;
}

export interface HoldingTotals {
  totalAssets: number;
  totalLiabilities: number;
  netWorth: number;
  pnl: number;
  count: number;
  weightedXirr: number;
}

export function summarizeHoldings(items: HoldingItem[]): HoldingTotals {
  let totalAssets = 0;
  let totalLiabilities = 0;
  let pnl = 0;
  for (const item of items) {
    if (isLiability(item)) totalLiabilities += item.baseMarketValue;
    else totalAssets += item.baseMarketValue;
    pnl += item.pnl;
  }
  return {
    totalAssets,
    totalLiabilities,
    netWorth: totalAssets - totalLiabilities,
    pnl,
    count: items.length,
    weightedXirr: weightedXirr(items) ?? 0,
  };
}

export interface LiquidityBucket {
  liquidity: AssetLiquidity;
  value: number;
  allocationPct: number;
}

export function liquidityBuckets(items: HoldingItem[]): LiquidityBucket[] {
  const assets = items.filter((item) => !isLiability(item));
  const buckets = ALL_LIQUIDITIES.map((liquidity) => ({
    liquidity,
    value: assets.filter((item) => item.liquidity === liquidity).reduce((sum, item) => sum + item.baseMarketValue, 0),
  }));
  const total = buckets.reduce((sum, bucket) => sum + bucket.value, 0);
  return buckets.map((bucket) => ({ ...bucket, allocationPct: total === 0 ? 0 : (bucket.value / total) * 100 }));
}

export interface InstitutionTileFigures {
  inst: InstitutionCard;
  matchedCount: number;
  netWorth: number;
  pnl: number;
  pnlPct: number;
  xirr: number | null;
  allocationPct: number;
}

const sumSigned = (items: HoldingItem[]) => items.reduce((sum, item) => sum + signedValue(item), 0);

export function buildInstitutionTiles(institutions: InstitutionCard[], shown: HoldingItem[]): InstitutionTileFigures[] {
  const byInstitution = new Map<string, HoldingItem[]>();
  for (const item of shown) {
    const list = byInstitution.get(item.instId) ?? [];
    list.push(item);
    byInstitution.set(item.instId, list);
  }
  const grandTotal = institutions.reduce((sum, inst) => sum + sumSigned(byInstitution.get(inst.id) ?? []), 0);
  return institutions
    .filter((inst) => byInstitution.has(inst.id) || inst.assetCount === 0)
    .map((inst) => {
      const items = byInstitution.get(inst.id) ?? [];
      const netWorth = sumSigned(items);
      const pnl = items.reduce((sum, item) => sum + item.pnl, 0);
      const weight = items.reduce((sum, item) => sum + Math.abs(item.costBasisBase), 0);
      return {
        inst,
        matchedCount: items.length,
        netWorth,
        pnl,
        pnlPct: weight === 0 ? 0 : (pnl / weight) * 100,
        xirr: weightedXirr(items),
        allocationPct: grandTotal > 0 ? (netWorth / grandTotal) * 100 : 0,
      };
    })
    .sort((a, b) => a.inst.sortOrder - b.inst.sortOrder);
}

export type SortColumn = 'name' | 'marketValue' | 'pnl' | 'xirr';
export interface TableSort {
  column: SortColumn;
  descending: boolean;
}

export const INITIAL_SORT: TableSort = { column: 'marketValue', descending: true };

// The same column flips; another starts ascending for the name, descending for the figures.
export function nextSort(current: TableSort, column: SortColumn): TableSort {
  if (current.column === column) return { column, descending: !current.descending };
  return { column, descending: column !== 'name' };
}

const collator = new Intl.Collator();

function compareBy(column: SortColumn, a: HoldingItem, b: HoldingItem): number {
  switch (column) {
    case 'name':
      return collator.compare(a.name, b.name);
    case 'pnl':
      return a.pnl - b.pnl;
    case 'marketValue':
      return Math.abs(a.baseMarketValue) - Math.abs(b.baseMarketValue);
    case 'xirr': {
      const [x, y] = [a.xirr ?? -Infinity, b.xirr ?? -Infinity];
      return x < y ? -1 : x > y ? 1 : 0;
    }
  }
}

// Stable: equal keys keep the holdings' order in both directions.
export function sortHoldingItems(items: HoldingItem[], sort: TableSort): HoldingItem[] {
  const direction = sort.descending ? -1 : 1;
  return items
    .map((item, index) => ({ item, index }))
    .sort((a, b) => direction * compareBy(sort.column, a.item, b.item) || a.index - b.index)
    .map(({ item }) => item);
}

export const ARCHIVED_KEY = '__archived__';

export interface InstitutionGroup {
  catId: string;
  catName: string;
  sortOrder: number;
  rows: HoldingItem[];
  totalCount: number;
}

export function buildInstitutionGroups(
  categories: CategoryRef[],
  institutionId: string,
  active: HoldingItem[],
  shown: HoldingItem[],
): InstitutionGroup[] {
  return categories
    .map((category, index) => ({ category, index }))
    .filter(({ category }) => category.institutionId === institutionId)
    .sort((a, b) => a.category.sortOrder - b.category.sortOrder || a.index - b.index)
    .map(({ category }) => ({
      catId: category.id,
      catName: category.name,
      sortOrder: category.sortOrder,
      rows: sortHoldingItems(
        shown.filter((item) => item.catId === category.id),
        INITIAL_SORT,
      ),
      totalCount: active.filter((item) => item.catId === category.id).length,
    }));
}

export type FlatEntry =
  | { kind: 'category'; catId: string; catName: string; matched: number; total: number; totalValue: number }
  | { kind: 'archived'; count: number }
  | { kind: 'row'; item: HoldingItem };

// Headers with their rows, collapsed groups without; the archived group is open while a search is entered.
export function buildFlatList(
  groups: InstitutionGroup[],
  collapsed: ReadonlySet<string>,
  archived: HoldingItem[],
  shownArchived: HoldingItem[],
  search: string,
): FlatEntry[] {
  const entries: FlatEntry[] = [];
  for (const group of groups) {
    entries.push({
      kind: 'category',
      catId: group.catId,
      catName: group.catName,
      matched: group.rows.length,
      total: group.totalCount,
      totalValue: sumSigned(group.rows),
    });
    if (!collapsed.has(group.catId)) for (const item of group.rows) entries.push({ kind: 'row', item });
  }
  if (archived.length > 0) {
    entries.push({ kind: 'archived', count: archived.length });
    const open = search.trim() !== '' || !collapsed.has(ARCHIVED_KEY);
    if (open) for (const item of shownArchived) entries.push({ kind: 'row', item });
  }
  return entries;
}

// Stale: the newest valuation is in the future or more than 14 days old.
export const isStale = (item: HoldingItem) => item.latestSnapshotAge < 0 || item.latestSnapshotAge > 14;
