// A small trend line with a fading area under it.
import { useId } from 'react';

import { sparklinePaths } from './sparklinePaths';

interface MiniSparklineProps {
  data: number[];
  width?: number;
  height?: number;
  positive?: boolean;
  neutral?: boolean;
  strokeWidth?: number;
}

export function MiniSparkline({ data, width = 72, height = 24, positive = true, neutral = false, strokeWidth = 1.75 }: MiniSparklineProps) {
  const gradientId = useId();
  const paths = sparklinePaths(data, width, height);
  if (!paths) return <div data-testid="sparkline" style={{ width, height }} aria-hidden="true" />;
  const color = neutral ? 'var(--color-muted-foreground)' : positive ? 'var(--color-up)' : 'var(--color-down)';
  return (
    <svg data-testid="sparkline" width={width} height={height} viewBox={`0 0 ${width} ${height}`} aria-hidden="true">
      <defs>
        <linearGradient id={gradientId} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0%" stopColor={color} stopOpacity={0.22} />
          <stop offset="100%" stopColor={color} stopOpacity={0} />
        </linearGradient>
      </defs>
      <path d={paths.area} fill={`url(#${gradientId})`} />
      <path d={paths.line} fill="none" stroke={color} strokeWidth={strokeWidth} strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}
