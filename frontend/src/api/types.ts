// The records the native commands take and return, in their JSON forms (snake_case fields as sent).

export type InstitutionType = 'bank' | 'securities' | 'payment_platform' | 'crypto_exchange' | 'wallet' | 'other';

export interface Institution {
  id: string;
  name: string;
  institution_type: string; // an InstitutionType, typed as text: the overview's cards fill it from the stored text
  icon?: string | null;
  sort_order: number;
  is_visible: boolean;
}

export interface AssetCategory {
  id: string;
  institution_id: string;
  name: string;
  sort_order: number;
}

export type AssetStatus = 'active' | 'archived' | 'hidden';
export type AssetNature = 'asset' | 'liability';
export type AssetRisk = 'low' | 'medium' | 'high';
export type AssetLiquidity = 'very_high' | 'high' | 'medium' | 'low';

export interface Asset {
  id: string;
  category_id: string;
  name: string;
  currency: string;
  current_quantity: number | null;
  current_unit_price: number | null;
  current_market_value: number | null;
  current_base_market_value: number | null;
  status: AssetStatus;
  nature: AssetNature;
  liquidity: AssetLiquidity;
  risk: AssetRisk;
  tags: string[];
  attributes?: string | null;
  adjusted_cost_basis: number | null;
  adjusted_cost_basis_base: number | null;
  realized_pnl?: number | null;
  realized_pnl_base?: number | null;
  cumulative_invested?: number | null;
  cumulative_invested_base?: number | null;
  cumulative_withdrawn?: number | null;
  cumulative_withdrawn_base?: number | null;
  last_snapshot_value?: number | null;
  last_snapshot_time?: string | null;
  latest_snapshot_time?: string | null;
  created_at?: string | null;
}

// Exact decimals travel as JSON strings.
export interface AssetSnapshot {
  id: string;
  asset_id: string;
  snapshot_date: string;
  quantity: string;
  unit_price: string;
  amount: string;
  currency: string;
  exchange_rate: string;
  note: string | null;
  created_at: string;
  updated_at: string;
}

export interface UpsertSnapshotInput {
  asset_id: string;
  snapshot_date: string;
  quantity: string;
  unit_price: string;
  currency: string;
  exchange_rate: string;
  note?: string | null;
}

export interface LifeEvent {
  id: string;
  event_date: string;
  title: string;
  description: string | null;
  created_at: string;
  updated_at: string;
}

export interface CreateLifeEventParams {
  event_date: string;
  title: string;
  description?: string;
}

export interface UpdateLifeEventParams {
  event_date?: string;
  title?: string;
  description?: string;
}

export interface TimelinePoint {
  date: string;
  total_amount: string;
  total_base_amount: string;
}

export interface WebDavSettings {
  url: string;
  username: string;
  password?: string | null;
}

export interface AppSettings {
  webdav: WebDavSettings | null;
  biometrics_enabled: boolean | null;
  app_lock_enabled: boolean | null;
  app_lock_password: string | null;
}

export interface McpStatus {
  running: boolean;
  port: number;
  url: string | null;
  pid: number | null;
  allow_write: boolean;
}

export interface LatestVersionInfo {
  version: string;
  url: string;
}

export interface BackupData {
  version: string;
  timestamp: string;
  base_currency: string;
  institutions: Institution[];
  categories: AssetCategory[];
  assets: Asset[];
  snapshots: AssetSnapshot[];
  life_events: LifeEvent[];
}

// The portfolio overview (camelCase keys, as the command writes them).

export type PositionNature = 'Asset' | 'Liability';
export type PositionLiquidity = 'VeryHigh' | 'High' | 'Medium' | 'Low';
export type PositionRisk = 'Low' | 'Medium' | 'High';

export interface SparklinePoint {
  date: string;
  netWorth: number;
}

export interface InstitutionCard {
  id: string;
  name: string;
  institutionType: string;
  icon?: string;
  sortOrder: number;
  isVisible: boolean;
  assetCount: number;
  archivedCount: number;
  netWorth: number | null;
  pnl: number | null;
  pnlPct: number | null;
  xirr: number | null;
  allocationPct: number | null;
  staleCount: number;
  sparkline: SparklinePoint[];
}

export interface CategoryRef {
  id: string;
  institutionId: string;
  name: string;
  sortOrder: number;
}

export interface LatestPosition {
  id: string;
  name: string;
  institution: string;
  category: string;
  fullPath: string;
  currency: string;
  quantity: number | null;
  unitPrice: number | null;
  marketValue: number | null;
  baseMarketValue: number | null;
  portfolioAllocationPct: number | null;
  adjustedCostBasis: number | null;
  adjustedCostBasisBase: number | null;
  absolutePnl: number | null;
  absolutePnlPct: number | null;
  averageCostPerShare: number | null;
  xirr: number | null;
  nature: PositionNature;
  liquidity: PositionLiquidity;
  risk: PositionRisk;
  tags: string[];
  latestSnapshotDate: string;
  latestSnapshotAge: number;
  previousSnapshotDate: string | null;
  previousMarketValue: number | null;
  periodChange: number | null;
  periodChangePct: number | null;
  tickerSymbol?: string;
  maturityDate?: string;
  interestRate?: number;
}

export interface Holding extends LatestPosition {
  institutionId: string;
  categoryId: string;
  status: 'Active' | 'Archived' | 'Hidden';
  latestSnapshotTime: string | null;
}

export interface ValueGroup {
  count: number;
  totalValue: number | null;
}

export interface PortfolioSummary {
  totalAssets: number | null;
  totalLiabilities: number | null;
  netWorth: number | null;
  byNature: (ValueGroup & { nature: PositionNature })[];
  byLiquidity: (ValueGroup & { liquidity: PositionLiquidity })[];
  byRisk: (ValueGroup & { risk: PositionRisk })[];
  byCurrency: (ValueGroup & { currency: string })[];
  overallXirr: number | null;
  latestSnapshotTime: string | null;
}

export interface PortfolioOverview {
  summary: PortfolioSummary;
  institutions: InstitutionCard[];
  holdings: Holding[];
  categories: CategoryRef[];
}
