// What an asset earned (market value, cost, P&L, XIRR, break-even, trend) or, once archived, its
// liquidation report with the settlement that can be corrected.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { useAssetValuations, useAssetXirr, useInvalidateAsset } from '../../api/assetQueries';
import { upsertSnapshot } from '../../api/commandApi';
import type { Asset, UpsertSnapshotInput } from '../../api/types';
import { LiquidationDialog } from '../../components/assets/LiquidationDialog';
import { outlineButtonClass } from '../../components/assets/ModalDialog';
import { MetricTile } from '../../components/MetricTile';
import { numberText } from '../../lib/evaluateArithmetic';
import { fixedText } from '../../lib/formatDisplayNumber';
import { currencyStore } from '../../stores/currencyStore';
import { AssetTrendChart } from './AssetTrendChart';
import {
  type CurrencyView,
  fallbackBaseCode,
  liquidationFigures,
  offersCurrencyView,
  performanceFigures,
  type Tone,
  trendPoints,
  xirrTone,
} from './performance';
import { findSettlementSnapshot } from './settlement';

const TONE_CLASS: Record<Tone, string> = { muted: 'text-muted-foreground', up: 'text-up', down: 'text-down' };

export function AssetPerformanceCard({ asset }: { asset: Asset }) {
  const { t, i18n } = useTranslation();
  const baseCurrency = currencyStore((state) => state.baseCurrency);
  const [view, setView] = useState<CurrencyView>('original');
  const [settling, setSettling] = useState(false);
  const { xirr, loading } = useAssetXirr(asset.id);
  const snapshots = useAssetValuations(asset.id, 'oldest-first');
  const invalidateAsset = useInvalidateAsset();

  const canToggle = offersCurrencyView(asset.currency, baseCurrency);
  const shownCode = view === 'base' ? (baseCurrency ?? fallbackBaseCode(i18n.language)) : asset.currency;
  const symbol = currencyStore.getState().getSymbolByCode(shownCode);
  // money tiles show whole units of the shown currency
  const money = { format: 'currency', currencySymbol: symbol, decimals: 0 } as const;
  const toggle = canToggle && (
    <button
      type="button"
      data-testid="currency-view-toggle"
      className={`${outlineButtonClass} px-3 py-1 text-xs`}
      onClick={() => setView(view === 'original' ? 'base' : 'original')}
    >
      {view === 'original'
        ? t('assets.showBaseCurrency', '折算本位币')
        : t('assets.showOriginalCurrency', '显示原币种')}
    </button>
  );

  if (asset.status === 'archived') {
    const figures = liquidationFigures(asset, view);
    const settlement = findSettlementSnapshot(snapshots);
    const tone = figures.realized >= 0 ? 'text-up' : 'text-down';
    const settle = async (amount: number) => {
      if (!settlement) return;
      const input: UpsertSnapshotInput = {
        asset_id: asset.id,
        snapshot_date: settlement.date,
        quantity: '0',
        unit_price: numberText(amount / settlement.previousQuantity),
        currency: settlement.currency,
        exchange_rate: settlement.exchangeRate,
      };
      if (settlement.note) input.note = settlement.note;
      await upsertSnapshot(input);
      setSettling(false);
      void invalidateAsset(asset.id);
    };
    return (
      <section data-testid="asset-performance" className="bg-background-elevated rounded-2xl border p-5">
        <div className="mb-4 flex flex-wrap items-center justify-between gap-2">
          <h2 className="text-headline">{t('asset.performance.archivedTitle')}</h2>
          <div className="flex gap-2">
            {settlement && (
              <button
                type="button"
                data-testid="edit-settlement"
                title={t('asset.performance.editSettlement')}
                className={`${outlineButtonClass} px-3 py-1 text-xs`}
                onClick={() => setSettling(true)}
              >
                {t('asset.performance.editSettlement')}
              </button>
            )}
            {toggle}
          </div>
        </div>
        <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
          <MetricTile label={t('asset.performance.invested')} value={figures.invested} {...money} />
          <MetricTile label={t('asset.performance.withdrawn')} value={figures.withdrawn} {...money} />
          <MetricTile
            label={t('asset.performance.realizedPnL')}
            value={figures.realized}
            {...money}
            valueClassName={tone}
          />
          <MetricTile
            label={t('asset.performance.lifecycleRoi')}
            value={figures.lifecycleRoi}
            format="percent"
            decimals={2}
            valueClassName={tone}
          />
        </div>
        {settlement && (
          <LiquidationDialog
            isOpen={settling}
            onClose={() => setSettling(false)}
            currency={asset.currency}
            titleKey="asset.performance.editSettlementTitle"
            descKey="asset.performance.editSettlementDesc"
            initialAmount={settlement.saleAmount}
            onSubmit={settle}
          />
        )}
      </section>
    );
  }

  const figures = performanceFigures(asset, view);
  const pnlClass = TONE_CLASS[figures.pnlTone];
  const xirrClass = TONE_CLASS[xirrTone(xirr, asset.nature)];
  return (
    <section data-testid="asset-performance" className="bg-background-elevated rounded-2xl border p-5">
      <h2 className="text-headline mb-4">{t('asset.performance.title', '双维收益分析 (Dual-Mode ROI)')}</h2>
      <div className="grid grid-cols-2 gap-3 md:grid-cols-3 xl:grid-cols-5">
        <MetricTile label={t('asset.performance.marketValue', '市值')} value={figures.marketValue} {...money} />
        <MetricTile
          label={t('asset.performance.costBasis', '成本')}
          value={figures.cost}
          {...money}
          valueClassName="text-foreground-secondary"
          tooltip={t('asset.performance.costBasisTooltip')}
        />
        <MetricTile
          label={t('asset.performance.floatingPnL', '浮动盈亏')}
          value={figures.pnl}
          {...money}
          valueClassName={pnlClass}
          tooltip={t('asset.performance.floatingPnLTooltip')}
          accessory={
            <span className={pnlClass}>{`${figures.pnlPct > 0 ? '+' : ''}${fixedText(figures.pnlPct, 2)}%`}</span>
          }
        />
        <MetricTile
          label={t('asset.performance.xirr', 'XIRR')}
          tooltip={t('asset.performance.xirrTooltip')}
          testId="xirr-tile"
        >
          {loading ? (
            <span className="text-muted-foreground animate-pulse">{t('common.calculating', '计算中…')}</span>
          ) : xirr === null ? (
            <span className="text-muted-foreground">{t('common.notApplicable')}</span>
          ) : (
            <span className={xirrClass}>{`${xirr > 0 ? '+' : ''}${fixedText(xirr * 100, 2)}%`}</span>
          )}
        </MetricTile>
        <MetricTile
          label={t('asset.performance.breakEven', '保本价')}
          value={figures.breakEven}
          {...money}
          decimals={4}
          suffix={` / ${t('common.unit', '份')}`}
        />
      </div>
      {snapshots.length >= 2 && (
        <div className="mt-5 border-t pt-4">
          <div className="mb-2 flex items-center justify-between">
            <span className="text-sm font-medium">
              {t('asset.performance.trend', '市值趋势图 (Market Value Trend)')}
            </span>
            {toggle}
          </div>
          <AssetTrendChart points={trendPoints(snapshots, view)} good={figures.good} currency={shownCode} />
        </div>
      )}
    </section>
  );
}
