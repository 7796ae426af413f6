// The market value of one asset over its valuations.
import { useId } from 'react';
import { useTranslation } from 'react-i18next';
import { Area, AreaChart, ResponsiveContainer, Tooltip, XAxis, YAxis } from 'recharts';

import { FadeGradient } from '../../components/FadeGradient';
import { amountDigits } from '../../lib/formatDisplayNumber';
import { privacyStore } from '../../stores/privacyStore';
import { MASK } from '../assets/display';

interface AssetTrendChartProps {
  points: { date: string; value: number }[];
  good: boolean;
  currency: string;
}

export function AssetTrendChart({ points, good, currency }: AssetTrendChartProps) {
  const { t, i18n } = useTranslation();
  const privacy = privacyStore((state) => state.privacyMode);
  const gradientId = useId();
  const color = good ? 'hsl(var(--up))' : 'hsl(var(--down))';
  const values = points.map((point) => point.value);
  const spread = Math.max(...values) - Math.min(...values);
  const domain: [number, number] = [Math.min(...values) - spread / 10, Math.max(...values) + spread / 10];
  return (
    <div data-testid="asset-trend-chart" className="h-48 w-full">
      <ResponsiveContainer width="100%" height="100%">
        <AreaChart data={points} margin={{ top: 5, right: 0, bottom: 0, left: 0 }}>
          <FadeGradient id={gradientId} color={color} top={['5%', 0.3]} bottom={['95%', 0]} />
          <XAxis
            dataKey="date"
            tickFormatter={(date: string) => date.slice(5)}
            tick={{ fontSize: 10, fill: 'var(--color-muted-foreground)' }}
            axisLine={false}
            tickLine={false}
            minTickGap={20}
          />
          <YAxis hide domain={domain} />
          <Tooltip
            cursor={{ stroke: 'var(--color-separator)', strokeWidth: 1, strokeDasharray: '4 4' }}
            contentStyle={{
              borderRadius: 12,
              fontSize: 12,
              border: '1px solid var(--color-separator)',
              background: 'var(--color-background-elevated)',
              boxShadow: '0 8px 24px rgb(0 0 0 / 0.12)',
            }}
            itemStyle={{ color, fontWeight: 600 }}
            formatter={(value) => [
              `${privacy ? MASK : amountDigits(Number(value), currency, i18n.language)} ${currency}`,
              t('asset.performance.marketValue'),
            ]}
          />
          <Area type="monotone" dataKey="value" stroke={color} strokeWidth={2} fill={`url(#${gradientId})`} />
        </AreaChart>
      </ResponsiveContainer>
    </div>
  );
}
