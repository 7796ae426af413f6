// The net worth, its change over the chosen range, the debt ratio and the chart of net worth over
// time with the life events on it. A click on the chart adds an event on that day; a marker opens
// its event.
import { format } from 'date-fns';
import { Minus, TrendingDown, TrendingUp } from 'lucide-react';
import { useId, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Area, AreaChart, CartesianGrid, ReferenceDot, ResponsiveContainer, Tooltip, XAxis, YAxis } from 'recharts';

import type { LifeEvent, TimelinePoint } from '../../api/types';
import { AnimatedNumber } from '../../components/AnimatedNumber';
import { FadeGradient } from '../../components/FadeGradient';
import { LifeEventDialog } from '../../components/lifeEvents/LifeEventDialog';
import { RingGauge } from '../../components/RingGauge';
import { parseLocalDate } from '../../lib/dates';
import { fixedText, formatDisplayNumber } from '../../lib/formatDisplayNumber';
import { firstItem, lastItem } from '../../lib/listItems';
import { mergeClasses } from '../../lib/mergeClasses';
import { currencyStore } from '../../stores/currencyStore';
import { lockStore } from '../../stores/lockStore';
import { privacyStore } from '../../stores/privacyStore';
import { MASK } from '../assets/display';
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

const dateLabel = (text: string, pattern: string) => {
  const date = parseLocalDate(text);
  return date ? format(date, pattern) : text;
};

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
  const { t, i18n } = useTranslation();
  const privacy = privacyStore((state) => state.privacyMode);
  // Beneath the page-load lock the chart is drawn at once: nobody would see it drawn in.
  const shown = lockStore((state) => state.hasUnlocked);
  currencyStore((state) => state.baseCurrency);
  const symbol = currencyStore.getState().getCurrencySymbol();
  const gradientId = useId();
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
                  currencySymbol={symbol}
                  decimals={2}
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
                currencySymbol={symbol}
                decimals={2}
                prefix={change.change > 0 ? '+' : ''}
              />
              <span className="font-mono">{`(${change.pct > 0 ? '+' : ''}${fixedText(change.pct, 2)}%)`}</span>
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
          <div className="bg-fill h-full animate-pulse rounded-2xl" />
        ) : data.length < 2 || !axis ? (
          <div
            data-testid="timeline-no-data"
            className="text-muted-foreground flex h-full items-center justify-center text-sm"
          >
            {t('timeline.noData', '暂无趋势数据')}
          </div>
        ) : (
          <div data-testid="net-worth-chart" className="h-full cursor-crosshair">
            <ResponsiveContainer width="100%" height="100%">
              <AreaChart
                data={data}
                margin={{ top: 10, right: 8, left: 0, bottom: 0 }}
                onClick={(state) => {
                  const index = state?.activeTooltipIndex;
                  const point = index === undefined || index === null ? undefined : data[Number(index)];
                  if (point) setDialog({ open: true, event: null, date: point.date });
                }}
              >
                <FadeGradient id={gradientId} color="var(--color-primary)" top={['0%', 0.18]} bottom={['100%', 0.02]} />
                <CartesianGrid vertical={false} strokeDasharray="3 3" stroke="var(--color-separator)" />
                {/* a time scale: a gap of a year between two points takes a year's width */}
                <XAxis
                  dataKey="time"
                  type="number"
                  scale="time"
                  domain={['dataMin', 'dataMax']}
                  ticks={ticks}
                  tickFormatter={(time: number) => format(time, 'MMM yy')}
                  minTickGap={36}
                  tickMargin={8}
                  tickLine={false}
                  stroke="var(--color-separator)"
                  tick={{ fontSize: 11, fill: 'var(--color-muted-foreground)' }}
                />
                <YAxis
                  width={axisWidth}
                  domain={axis.domain}
                  ticks={axis.ticks}
                  axisLine={false}
                  tickLine={false}
                  tickFormatter={(value: number) => axisLabel(value, symbol, privacy)}
                  tick={{ fontSize: 11, fill: 'var(--color-muted-foreground)' }}
                />
                <Tooltip
                  cursor={{ strokeDasharray: '4 4' }}
                  content={({ active, payload }) => {
                    const shown = payload?.[0];
                    if (!active || !shown) return null;
                    const date = String((shown.payload as { date: string }).date);
                    const value = Number(shown.value);
                    const onDate = placed.byDate.get(date) ?? [];
                    return (
                      <div
                        data-testid="chart-tooltip"
                        className="glass-panel max-w-[220px] rounded-xl px-3 py-2 text-xs"
                      >
                        <div className="text-muted-foreground">{dateLabel(date, 'yyyy-MM-dd')}</div>
                        <div className="font-mono text-sm font-semibold">
                          {privacy
                            ? `${symbol}${MASK}`
                            : formatDisplayNumber(value, {
                                format: 'currency',
                                decimals: 2,
                                currencySymbol: symbol,
                                locale: i18n.language,
                              })}
                        </div>
                        {onDate.length > 0 && (
                          <div className="mt-1.5 border-t pt-1.5">
                            {onDate.map((event) => (
                              <div key={event.id} className="flex items-center gap-1.5">
                                <span className="size-1.5 shrink-0 rounded-full bg-[hsl(var(--chart-4))]" />
                                <span className="truncate">{event.title}</span>
                              </div>
                            ))}
                          </div>
                        )}
                      </div>
                    );
                  }}
                />
                <Area
                  type="monotone"
                  dataKey="value"
                  stroke="var(--color-primary)"
                  strokeWidth={2.5}
                  fill={`url(#${gradientId})`}
                  isAnimationActive={shown}
                  animationDuration={900}
                  dot={false}
                  // the highlight dot lands on a hovered marker and must let its click through
                  activeDot={{ r: 5, stroke: 'var(--color-background)', strokeWidth: 2, pointerEvents: 'none' }}
                />
                {placed.markers.map((marker) => (
                  <ReferenceDot
                    key={marker.event.id}
                    x={pointTime(marker.date)}
                    y={marker.value}
                    shape={(shape: { cx?: number; cy?: number }) => (
                      <circle
                        data-testid="event-marker"
                        data-event-id={marker.event.id}
                        cx={shape.cx}
                        cy={shape.cy}
                        r={5}
                        fill="hsl(var(--chart-4))"
                        stroke="var(--color-background)"
                        strokeWidth={2}
                        className="cursor-pointer"
                        onClick={(click) => {
                          click.stopPropagation();
                          setDialog({ open: true, event: marker.event, date: marker.event.event_date });
                        }}
                      />
                    )}
                  />
                ))}
              </AreaChart>
            </ResponsiveContainer>
          </div>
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
