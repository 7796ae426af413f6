// Totals of the shown assets and their liquidity distribution.
import { useTranslation } from 'react-i18next';

import type { AssetLiquidity } from '../../api/types';
import { AnimatedNumber } from '../../components/AnimatedNumber';
import { pnlColors } from '../../lib/pnlColors';
import { AllocationBar } from './AllocationBar';
import { LIQUIDITY_STYLES } from './display';
import { type HoldingItem, type HoldingTotals, liquidityBuckets } from './holdings';
import { useMoney } from './useMoney';

interface AssetsSummaryStripProps {
  totals: HoldingTotals;
  holdings: HoldingItem[];
  onSelectLiquidity: (liquidity: AssetLiquidity) => void;
}

export function AssetsSummaryStrip({ totals, holdings, onSelectLiquidity }: AssetsSummaryStripProps) {
  const { t } = useTranslation();
  const money = useMoney();
  const colors = pnlColors();
  const buckets = liquidityBuckets(holdings);
  const figures = [
    { key: 'assets.view.totalAssets', value: totals.totalAssets, className: '' },
    { key: 'assets.view.liabilities', value: totals.totalLiabilities, className: colors(false).text },
    { key: 'dashboard.netWorth', value: totals.netWorth, className: '' },
    { key: 'dashboard.periodPnL', value: totals.pnl, className: colors(totals.pnl >= 0).text },
  ];
  return (
    <section data-testid="summary-strip" className="bg-background-elevated rounded-2xl border p-4">
      <div className="grid grid-cols-2 gap-4 sm:grid-cols-3 lg:grid-cols-5">
        {figures.map((figure) => (
          <div key={figure.key}>
            <div className="text-muted-foreground text-xs">{t(figure.key)}</div>
            <AnimatedNumber
              value={figure.value}
              format="currency"
              decimals={0}
              currencySymbol={money.symbol}
              className={`font-mono text-lg font-semibold ${figure.className}`}
            />
          </div>
        ))}
        <div>
          <div className="text-muted-foreground text-xs">{t('assets.overview.weightedXirr', '加权 XIRR')}</div>
          <AnimatedNumber
            value={totals.weightedXirr * 100}
            format="percent"
            decimals={1}
            className={`font-mono text-lg font-semibold ${colors(totals.weightedXirr >= 0).text}`}
          />
        </div>
      </div>
      <div className="mt-4">
        <div className="text-muted-foreground mb-2 text-xs">{t('dashboard.liquidityDistribution')}</div>
        <AllocationBar
          segments={buckets.map((bucket) => ({
            id: bucket.liquidity,
            label: t(LIQUIDITY_STYLES[bucket.liquidity].longKey),
            value: bucket.value,
            color: LIQUIDITY_STYLES[bucket.liquidity].color,
            detail: `${money.symbol} ${money.whole(bucket.value)}`,
          }))}
          onSegmentClick={(segment) => onSelectLiquidity(segment.id as AssetLiquidity)}
        />
        <div className="text-muted-foreground mt-2 flex flex-wrap gap-x-4 gap-y-1 text-xs">
          {buckets.map((bucket) => (
            <span key={bucket.liquidity} className="flex items-center gap-1.5">
              <span className="size-2 rounded-full" style={{ background: LIQUIDITY_STYLES[bucket.liquidity].color }} />
              {t(LIQUIDITY_STYLES[bucket.liquidity].longKey)}
            </span>
          ))}
        </div>
      </div>
    </section>
  );
}
