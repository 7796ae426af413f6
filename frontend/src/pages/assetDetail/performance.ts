// What an asset earned, as the performance card shows it in the original or the base currency.
import { assetValue, isLiability } from '../../api/assetValue';
import type { Asset, AssetSnapshot } from '../../api/types';

export type CurrencyView = 'original' | 'base';
export type Tone = 'muted' | 'up' | 'down';

export interface PerformanceFigures {
  marketValue: number;
  cost: number;
  pnl: number;
  pnlPct: number;
  breakEven: number;
  // the result counts as good (a liability's is turned round)
  good: boolean;
  pnlTone: Tone;
}

export function performanceFigures(asset: Asset, view: CurrencyView): PerformanceFigures {
  const marketValue = view === 'base' ? assetValue(asset, 'unset') : (asset.current_market_value ?? 0);
  const baseCost = asset.adjusted_cost_basis_base ?? 0;
  const cost = view === 'base' && baseCost > 0 ? baseCost : (asset.adjusted_cost_basis ?? 0);
  const pnl = marketValue - cost;
  const quantity = asset.current_quantity ?? 0;
  const good = pnl >= 0 !== isLiability(asset);
  return {
    marketValue,
    cost,
    pnl,
    pnlPct: cost !== 0 ? (pnl / cost) * 100 : 0,
    breakEven: quantity !== 0 ? cost / quantity : 0,
    good,
    pnlTone: Math.abs(pnl) < 0.01 ? 'muted' : good ? 'up' : 'down',
  };
}

export function xirrTone(xirr: number | null, nature: Asset['nature']): Tone {
  if (xirr === null || Math.abs(xirr) < 0.0001) return 'muted';
  return xirr > 0 !== isLiability({ nature }) ? 'up' : 'down';
}

export interface LiquidationFigures {
  invested: number;
  withdrawn: number;
  realized: number;
  lifecycleRoi: number;
}

export function liquidationFigures(asset: Asset, view: CurrencyView): LiquidationFigures {
  const pick = (base: number | null | undefined, own: number | null | undefined) =>
    view === 'base' ? (base ?? own ?? 0) : (own ?? 0);
  const invested = pick(asset.cumulative_invested_base, asset.cumulative_invested);
  const realized = pick(asset.realized_pnl_base, asset.realized_pnl);
  return {
    invested,
    withdrawn: pick(asset.cumulative_withdrawn_base, asset.cumulative_withdrawn),
    realized,
    lifecycleRoi: invested > 0 ? (realized / invested) * 100 : 0,
  };
}

// A rate of 0 or one that does not read counts as 1.
export function snapshotRate(snapshot: Pick<AssetSnapshot, 'exchange_rate'>): number {
  const rate = Number.parseFloat(snapshot.exchange_rate);
  return Number.isFinite(rate) && rate !== 0 ? rate : 1;
}

// Oldest first; amounts converted at each valuation's own rate in the base view.
export function trendPoints(snapshots: AssetSnapshot[], view: CurrencyView): { date: string; value: number }[] {
  return snapshots.map((snapshot) => {
    const amount = Number.parseFloat(snapshot.amount) || 0;
    return { date: snapshot.snapshot_date, value: view === 'base' ? amount * snapshotRate(snapshot) : amount };
  });
}

// The currency toggle is offered for an asset in another currency than the base (every asset with a
// currency while the base is unknown).
export const offersCurrencyView = (currency: string, baseCurrency: string | null) =>
  Boolean(currency) && currency !== baseCurrency;

// The symbol in the base view while the base currency is unknown.
export const fallbackBaseCode = (language: string) => (language.startsWith('en') ? 'USD' : 'CNY');
