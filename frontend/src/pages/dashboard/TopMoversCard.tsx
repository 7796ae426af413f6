// The assets ranked by profit and loss, with tabs, sort keys, a name search and two row densities;
// an expanded long list is virtualised.
import { useVirtualizer } from '@tanstack/react-virtual';
import { ChevronDown, ChevronUp, Rows2, Rows3, Search } from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';

import type { Asset, AssetSnapshot } from '../../api/types';
import { HintTooltip } from '../../components/shell/HintTooltip';
import { itemAt } from '../../lib/listItems';
import { mergeClasses } from '../../lib/mergeClasses';
import { currencyStore } from '../../stores/currencyStore';
import { privacyStore } from '../../stores/privacyStore';
import { type Density, MoverRow } from './MoverRow';
import {
  buildMoverRows,
  COLLAPSED_ROWS,
  listMovers,
  type MoverRow as MoverRecord,
  moverPricePoints,
  type MoverTab,
  readDensity,
  SORT_KEYS,
  sortKeyForTab,
} from './movers';

const DENSITY_KEY = 'zantel-movers-density';
const TREND_POINTS = 30;

const SORT_LABELS: Record<(typeof SORT_KEYS)[number], string> = {
  amountDesc: 'dashboard.sortAmountDesc',
  amountAsc: 'dashboard.sortAmountAsc',
  pctDesc: 'dashboard.sortPctDesc',
  pctAsc: 'dashboard.sortPctAsc',
  volatilityDesc: 'dashboard.sortVolatilityDesc',
  volatilityAsc: 'dashboard.sortVolatilityAsc',
  currentValueDesc: 'dashboard.sortCurrentValueDesc',
  currentValueAsc: 'dashboard.sortCurrentValueAsc',
};

const TABS: [MoverTab, string][] = [
  ['all', 'dashboard.all'],
  ['winners', 'dashboard.winners'],
  ['losers', 'dashboard.losers'],
];

interface TopMoversCardProps {
  assets: Asset[];
  snapshots: AssetSnapshot[];
}

function useDensity(): [Density, (density: Density) => void] {
  const [density, setDensity] = useState<Density>(() => readDensity(localStorage.getItem(DENSITY_KEY)));
  useEffect(() => localStorage.setItem(DENSITY_KEY, density), [density]);
  return [density, setDensity];
}

export function TopMoversCard({ assets, snapshots }: TopMoversCardProps) {
  const { t, i18n } = useTranslation();
  const navigate = useNavigate();
  const privacy = privacyStore((state) => state.privacyMode);
  currencyStore((state) => state.baseCurrency);
  const symbol = currencyStore.getState().getCurrencySymbol();
  const [tab, setTab] = useState<MoverTab>('all');
  const [sortKey, setSortKey] = useState('amountDesc');
  const [search, setSearch] = useState('');
  const [expanded, setExpanded] = useState(false);
  const [density, setDensity] = useDensity();

  const pricePoints = useMemo(() => moverPricePoints(snapshots), [snapshots]);
  const rows = useMemo(() => buildMoverRows(assets, pricePoints), [assets, pricePoints]);
  const listed = useMemo(() => listMovers(rows, tab, sortKey, search), [rows, tab, sortKey, search]);
  const trends = useMemo(
    () =>
      new Map([...pricePoints].map(([id, points]) => [id, points.slice(-TREND_POINTS).map((point) => point.value)])),
    [pricePoints],
  );
  const long = tab === 'all' && listed.length > COLLAPSED_ROWS;
  const virtual = long && expanded;
  const shown = tab === 'all' && !expanded ? listed.slice(0, COLLAPSED_ROWS) : listed;
  const open = useCallback((id: string) => void navigate(`/assets/${id}`), [navigate]);

  const chooseTab = (next: MoverTab) => {
    setTab(next);
    setExpanded(false);
    setSortKey(sortKeyForTab(next, sortKey));
  };
  const row = (record: MoverRecord, index: number) => (
    <MoverRow
      key={record.id}
      row={record}
      rank={index + 1}
      trend={trends.get(record.id) ?? []}
      density={density}
      symbol={symbol}
      privacy={privacy}
      locale={i18n.language}
      onOpen={open}
    />
  );

  return (
    <section data-testid="top-movers" className="bg-background-elevated rounded-2xl border p-5">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <h2 className="text-headline">{t('dashboard.topMovers')}</h2>
        <div className="flex flex-wrap items-center gap-2">
          <label className="relative">
            <Search className="text-muted-foreground absolute top-1/2 left-2.5 size-3.5 -translate-y-1/2" />
            <input
              data-testid="movers-search"
              className="bg-muted/60 w-full rounded-lg py-1.5 pr-3 pl-8 text-sm outline-none sm:w-48"
              placeholder={t('assets.searchPlaceholder', '搜索...')}
              value={search}
              onChange={(event) => setSearch(event.target.value)}
            />
          </label>
          <HintTooltip
            delay={300}
            label={
              density === 'comfortable'
                ? t('dashboard.densityCompact', '紧凑')
                : t('dashboard.densityComfortable', '舒适')
            }
          >
            <button
              type="button"
              data-testid="movers-density"
              data-density={density}
              aria-label={t('dashboard.densityToggle', '密度')}
              className="hover:bg-muted flex size-8 items-center justify-center rounded-full border"
              onClick={() => setDensity(density === 'comfortable' ? 'compact' : 'comfortable')}
            >
              {density === 'comfortable' ? <Rows3 className="size-4" /> : <Rows2 className="size-4" />}
            </button>
          </HintTooltip>
          <select
            data-testid="movers-sort"
            aria-label={t('dashboard.moversSort')}
            className="bg-muted/60 w-[140px] rounded-lg px-2 py-1.5 text-sm"
            value={sortKey}
            onChange={(event) => setSortKey(event.target.value)}
          >
            {SORT_KEYS.map((key) => (
              <option key={key} value={key}>
                {t(SORT_LABELS[key])}
              </option>
            ))}
          </select>
        </div>
      </div>
      <div role="tablist" className="bg-fill mt-3 grid grid-cols-3 gap-1 rounded-full p-1">
        {TABS.map(([key, label]) => (
          <button
            key={key}
            type="button"
            role="tab"
            aria-selected={tab === key}
            className={mergeClasses(
              'rounded-full py-1 text-sm font-medium',
              tab === key ? 'bg-background shadow-sm' : 'text-muted-foreground',
            )}
            onClick={() => chooseTab(key)}
          >
            {t(label)}
          </button>
        ))}
      </div>
      {listed.length === 0 ? (
        <div className="text-muted-foreground flex h-40 items-center justify-center text-sm">
          {t('dashboard.noGains')} / {t('dashboard.noLosses')}
        </div>
      ) : (
        <>
          <div className="text-muted-foreground text-caption mt-3 flex items-center gap-2 px-2 uppercase">
            <span className="w-8 shrink-0">#</span>
            <span className="flex-1">{t('dashboard.rankAsset', '资产')}</span>
            {density === 'comfortable' && (
              <span className="w-20 shrink-0 text-center">{t('dashboard.trend', '走势')}</span>
            )}
            <span className="w-[8.5rem] shrink-0 text-right">{t('asset.performance.marketValue', '市值')}</span>
            <span className="w-20 shrink-0 text-right">{t('dashboard.lifecycleVolatility')}</span>
            <span className="w-44 shrink-0 text-right">{t('dashboard.pnl', '盈亏')}</span>
          </div>
          {virtual ? (
            <VirtualMoverList rows={listed} density={density} render={row} />
          ) : (
            <div data-testid="movers-list">{shown.map(row)}</div>
          )}
          {long && (
            <button
              type="button"
              data-testid="movers-toggle"
              className="text-muted-foreground hover:text-foreground mt-2 inline-flex w-full items-center justify-center gap-1 rounded-lg border border-dashed py-2 text-sm"
              onClick={() => setExpanded(!expanded)}
            >
              {expanded ? <ChevronUp className="size-4" /> : <ChevronDown className="size-4" />}
              {expanded
                ? t('dashboard.collapse', '收起')
                : t('dashboard.showAllCount', { count: listed.length, defaultValue: '展开全部 {{count}} 项' })}
            </button>
          )}
        </>
      )}
    </section>
  );
}

interface VirtualMoverListProps {
  rows: MoverRecord[];
  density: Density;
  render: (row: MoverRecord, index: number) => React.ReactNode;
}

function VirtualMoverList({ rows, density, render }: VirtualMoverListProps) {
  const scrollRef = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => (density === 'compact' ? 36 : 52),
    overscan: 8,
  });
  useEffect(() => virtualizer.measure(), [density, rows.length, virtualizer]);
  return (
    <div ref={scrollRef} data-testid="movers-list" data-virtual className="h-[560px] overflow-y-auto">
      <div className="relative w-full" style={{ height: virtualizer.getTotalSize() }}>
        {virtualizer.getVirtualItems().map((item) => (
          <div
            key={item.key}
            ref={virtualizer.measureElement}
            data-index={item.index}
            className="absolute top-0 left-0 w-full"
            style={{ transform: `translateY(${item.start}px)` }}
          >
            {render(itemAt(rows, item.index), item.index)}
          </div>
        ))}
      </div>
    </div>
  );
}
