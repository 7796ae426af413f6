// The chart of net worth over time with the life events on it: a click adds an event on the day
// under the pointer, a marker opens its event. A chunk of its own with the chart library, so that the
// dashboard's figures do not wait for it.
import { format } from 'date-fns';
import { useId } from 'react';
import { useTranslation } from 'react-i18next';
import { Area, AreaChart, CartesianGrid, ReferenceDot, ResponsiveContainer, Tooltip, XAxis, YAxis } from 'recharts';

import type { LifeEvent } from '../../api/types';
import { FadeGradient } from '../../components/FadeGradient';
import { parseLocalDate } from '../../lib/dates';
import { formatDisplayNumber } from '../../lib/formatDisplayNumber';
import { MASK } from '../assets/display';
import { axisLabel, type PlacedEvents, pointTime, type ValueAxis } from './netWorthChart';

export interface ChartPoint {
  date: string;
  time: number;
  value: number;
}

interface NetWorthAreaChartProps {
  data: ChartPoint[];
  ticks: number[];
  axis: ValueAxis;
  axisWidth: number;
  placed: PlacedEvents;
  symbol: string;
  // The base currency's code.
  currency: string | null;
  privacy: boolean;
  // Drawn in over 900 ms, or at once.
  animated: boolean;
  onAddEvent: (date: string) => void;
  onEditEvent: (event: LifeEvent) => void;
}

const dateLabel = (text: string, pattern: string) => {
  const date = parseLocalDate(text);
  return date ? format(date, pattern) : text;
};

export default function NetWorthAreaChart({
  data,
  ticks,
  axis,
  axisWidth,
  placed,
  symbol,
  currency,
  privacy,
  animated,
  onAddEvent,
  onEditEvent,
}: NetWorthAreaChartProps) {
  const { i18n } = useTranslation();
  const gradientId = useId();
  return (
    <div data-testid="net-worth-chart" className="h-full cursor-crosshair">
      <ResponsiveContainer width="100%" height="100%">
        <AreaChart
          data={data}
          margin={{ top: 10, right: 8, left: 0, bottom: 0 }}
          onClick={(state) => {
            const index = state?.activeTooltipIndex;
            const point = index === undefined || index === null ? undefined : data[Number(index)];
            if (point) onAddEvent(point.date);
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
              const hovered = payload?.[0];
              if (!active || !hovered) return null;
              const date = String((hovered.payload as { date: string }).date);
              const value = Number(hovered.value);
              const onDate = placed.byDate.get(date) ?? [];
              return (
                <div data-testid="chart-tooltip" className="glass-panel max-w-[220px] rounded-xl px-3 py-2 text-xs">
                  <div className="text-muted-foreground">{dateLabel(date, 'yyyy-MM-dd')}</div>
                  <div className="font-mono text-sm font-semibold">
                    {privacy
                      ? `${symbol}${MASK}`
                      : formatDisplayNumber(value, {
                          format: 'currency',
                          currency,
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
            isAnimationActive={animated}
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
                    onEditEvent(marker.event);
                  }}
                />
              )}
            />
          ))}
        </AreaChart>
      </ResponsiveContainer>
    </div>
  );
}
