// The dashboard's figures from the asset tree: the filter result, the greeting, the debt ratio and
// the two distributions.
import { assetValue, isLiability } from '../../api/assetValue';
import type { Asset, AssetCategory, AssetLiquidity, AssetNature, AssetRisk, Institution } from '../../api/types';
import { LIQUIDITY_CHOICES, RISK_CHOICES } from '../../components/assets/choices';
import { ALL_LIQUIDITIES, ALL_NATURES, ALL_RISKS } from '../../stores/filterStore';
import { LIQUIDITY_STYLES } from '../assets/display';

// Base value, else own market value (an absent, null or 0 base value counts as none).

export interface CategoryNames {
  institution: string;
  category: string;
}

export function indexCategoryNames(
  institutions: Institution[],
  categories: Record<string, AssetCategory[]>,
): Map<string, CategoryNames> {
  const index = new Map<string, CategoryNames>();
  for (const institution of institutions) {
    for (const category of categories[institution.id] ?? []) {
      index.set(category.id, { institution: institution.name, category: category.name });
    }
  }
  return index;
}

export interface DashboardFilters {
  searchQuery: string;
  filterNature: readonly AssetNature[];
  filterRisk: readonly AssetRisk[];
  filterLiquidity: readonly AssetLiquidity[];
}

export interface FilterResult {
  activeAssets: Asset[];
  filteredAssets: Asset[];
  timelineAssetIds: string[];
  hasActiveFilters: boolean;
}

export function applyDashboardFilters(
  assets: Asset[],
  names: Map<string, CategoryNames>,
  filters: DashboardFilters,
): FilterResult {
  const search = filters.searchQuery.trim().toLowerCase();
  const hasActiveFilters =
    search !== '' ||
    filters.filterRisk.length < ALL_RISKS.length ||
    filters.filterLiquidity.length < ALL_LIQUIDITIES.length ||
    filters.filterNature.length < ALL_NATURES.length;
  const matches = (asset: Asset) => {
    if (search === '') return true;
    const place = names.get(asset.category_id);
    const texts = place ? [asset.name, place.institution, place.category] : [asset.name];
    return texts.some((text) => text.toLowerCase().includes(search));
  };
  const result: FilterResult = { activeAssets: [], filteredAssets: [], timelineAssetIds: [], hasActiveFilters };
  for (const asset of assets) {
    const passes =
      filters.filterRisk.includes(asset.risk) &&
      filters.filterLiquidity.includes(asset.liquidity) &&
      filters.filterNature.includes(asset.nature) &&
      matches(asset);
    if (!passes) continue;
    result.filteredAssets.push(asset);
    result.timelineAssetIds.push(asset.id);
    if (asset.status !== 'archived') result.activeAssets.push(asset);
  }
  return result;
}

export function greetingKey(hour: number): string {
  if (hour < 6) return 'dashboard.greetingNight';
  if (hour < 12) return 'dashboard.greetingMorning';
  if (hour < 18) return 'dashboard.greetingAfternoon';
  return 'dashboard.greetingEvening';
}

// Liabilities over assets in percent; debts without any assets are a full 100.
export function debtRatio(totalAssets: number, totalLiabilities: number): number {
  if (totalAssets > 0) return (totalLiabilities / totalAssets) * 100;
  return totalLiabilities > 0 ? 100 : 0;
}

export interface DonutSegment {
  key: string;
  labelKey: string;
  value: number;
  color: string;
}

const RISK_COLORS: Record<AssetRisk, string> = {
  low: 'hsl(var(--chart-3))',
  medium: 'hsl(var(--chart-4))',
  high: 'hsl(var(--chart-5))',
};

const SEGMENT_LAYOUTS = {
  risk: RISK_CHOICES.map(([key, labelKey]) => ({ key, labelKey, color: RISK_COLORS[key] })),
  liquidity: LIQUIDITY_CHOICES.map(([key, labelKey]) => ({ key, labelKey, color: LIQUIDITY_STYLES[key].color })),
};

// The values of the non-liability assets by tag, every segment listed (empty ones too).
export function donutSegments(assets: Asset[], tag: 'risk' | 'liquidity'): DonutSegment[] {
  const sums = new Map<string, number>();
  for (const asset of assets) {
    if (isLiability(asset)) continue;
    sums.set(asset[tag], (sums.get(asset[tag]) ?? 0) + assetValue(asset));
  }
  return SEGMENT_LAYOUTS[tag].map((segment) => ({ ...segment, value: sums.get(segment.key) ?? 0 }));
}

export const segmentTotal = (segments: DonutSegment[]) => segments.reduce((sum, segment) => sum + segment.value, 0);

// High risk dominates above 60 % of the total.
export function highRiskAlert(segments: DonutSegment[]): boolean {
  const total = segmentTotal(segments);
  const high = segments.find((segment) => segment.key === 'high')?.value ?? 0;
  return total !== 0 && (high / total) * 100 > 60;
}

export const segmentShare = (value: number, total: number) => (total > 0 ? (value / total) * 100 : 0);
