// The net worth, its change over the chosen range, the debt ratio and the chart of net worth over
// time with the life events on it. A click on the chart adds an event on that day; a marker opens
// its event.
import { Minus, TrendingDown, TrendingUp } from 'lucide-react';
import { lazy, Suspense, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';

import type { LifeEvent, TimelinePoint } from '../../api/types';
import { AnimatedNumber } from '../../components/AnimatedNumber';
import { LifeEventDialog } from '../../components/lifeEvents/LifeEventDialog';
import { RingGauge } from '../../components/RingGauge';
import { fixedText } from '../../lib/formatDisplayNumber';
import { firstItem, lastItem } from '../../lib/listItems';
import { mergeClasses } from '../../lib/mergeClasses';
import { currencyStore } from '../../stores/currencyStore';
import { lockStore } from '../../stores/lockStore';
import { privacyStore } from '../../stores/privacyStore';
import { debtRatio } from './dashboardFigures';
import {
  axisLabel,
  dateTicks,
  placeLifeEvents,
  pointTime,
  pointValue,
  RANGES,
  rangeChange,
  sliceTimelineRange,
  type TimelineRange,
  valueAxis,
  valueAxisWidth,
} from './netWorthChart';

interface NetWorthHeroProps {
  timeline: TimelinePoint[];
  events: LifeEvent[];
  netWorth: number;
  totalAssets: number;
  totalLiabilities: number;
  loading: boolean;
}

// Asked for at the hero's first render: at page load that is after the lock screen has shown, which
// the chart library would otherwise hold back.
const NetWorthAreaChart = lazy(() => import('./NetWorthAreaChart'));

// The chart's place while its data or its code are on their way.
const CHART_SKELETON = <div className="bg-fill h-full animate-pulse rounded-2xl" />;

const PILL_STYLES = {
  flat: { className: 'bg-fill text-muted-foreground', Icon: Minus },
  up: { className: 'bg-up-bg/15 text-up', Icon: TrendingUp },
  down: { className: 'bg-down-bg/15 text-down', Icon: TrendingDown },
};

interface DialogState {
  open: boolean;
  event: LifeEvent | null;
  date?: string;
}

export function NetWorthHero({
  timeline,
  events,
  netWorth,
  totalAssets,
  totalLiabilities,
  loading,
}: NetWorthHeroProps) {
  const { t } = useTranslation();
  const privacy = privacyStore((state) => state.privacyMode);
  // Beneath the page-load lock the chart is drawn at once: nobody would see it drawn in.
  const shown = lockStore((state) => state.hasUnlocked);
  const baseCurrency = currencyStore((state) => state.baseCurrency);
  const symbol = currencyStore.getState().getCurrencySymbol();
  const [range, setRange] = useState<TimelineRange>('MAX');
  const [dialog, setDialog] = useState<DialogState>({ open: false, event: null });

  const ranged = useMemo(() => sliceTimelineRange(timeline, range), [timeline, range]);
  const data = useMemo(
    () => ranged.map((point) => ({ date: point.date, time: pointTime(point.date), value: pointValue(point) })),
    [ranged],
  );
  const ticks = useMemo(() => (data.length < 2 ? [] : dateTicks(firstItem(data).time, lastItem(data).time)), [data]);
  const axis = useMemo(() => valueAxis(data.map((point) => point.value)), [data]);
  const axisWidth = valueAxisWidth(axis ? axis.ticks.map((tick) => axisLabel(tick, symbol, privacy)) : []);
  const placed = useMemo(() => placeLifeEvents(ranged, events), [ranged, events]);
  const change = rangeChange(ranged);
  const pill = PILL_STYLES[change.direction];
  const ratio = debtRatio(totalAssets, totalLiabilities);

  return (
    <section data-testid="net-worth-hero" className="bg-background-elevated rounded-3xl border p-6">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div className="flex items-center gap-5">
          <div>
            <div className="text-muted-foreground text-sm">{t('dashboard.netWorth')}</div>
            {loading ? (
              <div className="bg-fill mt-1 h-10 w-56 animate-pulse rounded-lg" />
            ) : (
              <div data-testid="net-worth-value">
                <AnimatedNumber
                  value={netWorth}
                  format="currency"
                  currency={baseCurrency}
                  currencySymbol={symbol}
                  className="text-large-title"
                />
              </div>
            )}
            <div
              data-testid="change-pill"
              data-direction={change.direction}
              className={mergeClasses(
                'mt-2 inline-flex items-center gap-1 rounded-full px-2.5 py-1 text-xs font-medium',
                pill.className,
              )}
            >
              <pill.Icon className="size-3.5" />
              <AnimatedNumber
                value={change.change}
                format="currency"
                currency={baseCurrency}
                currencySymbol={symbol}
                prefix={change.change > 0 ? '+' : ''}
              />
              {change.pct !== null && (
                <span className="font-mono">{`(${change.pct > 0 ? '+' : ''}${fixedText(change.pct, 2)}%)`}</span>
              )}
            </div>
          </div>
          <div className="flex flex-col items-center gap-1">
            <RingGauge value={ratio} size={38} strokeWidth={4} decimals={0} label={t('dashboard.debtRatio')} />
            <span className="text-muted-foreground text-xs">{t('dashboard.debtRatio')}</span>
          </div>
        </div>
        <div className="flex gap-1">
          {RANGES.map((code) => (
            <button
              key={code}
              type="button"
              data-testid={`range-${code}`}
              aria-pressed={range === code}
              className={mergeClasses(
                'rounded-full px-3 py-1 text-xs font-medium',
                range === code ? 'glass-pill-active' : 'text-muted-foreground hover:text-foreground',
              )}
              onClick={() => setRange(code)}
            >
              {t(`timeline.range${code}`, code)}
            </button>
          ))}
        </div>
      </div>
      <div className="mt-4 h-64 md:h-72">
        {loading ? (
          CHART_SKELETON
        ) : data.length < 2 || !axis ? (
          <div
            data-testid="timeline-no-data"
            className="text-muted-foreground flex h-full items-center justify-center text-sm"
          >
            {t('timeline.noData', '暂无趋势数据')}
          </div>
        ) : (
          <Suspense fallback={CHART_SKELETON}>
            <NetWorthAreaChart
              data={data}
              ticks={ticks}
              axis={axis}
              axisWidth={axisWidth}
              placed={placed}
              symbol={symbol}
              currency={baseCurrency}
              privacy={privacy}
              animated={shown}
              onAddEvent={(date) => setDialog({ open: true, event: null, date })}
              onEditEvent={(event) => setDialog({ open: true, event, date: event.event_date })}
            />
          </Suspense>
        )}
      </div>
      <LifeEventDialog
        isOpen={dialog.open}
        eventToEdit={dialog.event}
        initialDate={dialog.date}
        onClose={() => setDialog({ open: false, event: null })}
      />
    </section>
  );
}
