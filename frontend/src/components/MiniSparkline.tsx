// A small trend line with a fading area under it.
import { useId } from 'react';

import { FadeGradient } from './FadeGradient';
import { sparklinePaths } from './sparklinePaths';

interface MiniSparklineProps {
  data: number[];
  width?: number;
  height?: number;
  positive?: boolean;
  neutral?: boolean;
  strokeWidth?: number;
}

export function MiniSparkline({
  data,
  width = 72,
  height = 24,
  positive = true,
  neutral = false,
  strokeWidth = 1.75,
}: MiniSparklineProps) {
  const gradientId = useId();
  const paths = sparklinePaths(data, width, height);
  if (!paths) return <div data-testid="sparkline" style={{ width, height }} aria-hidden="true" />;
  const color = neutral ? 'var(--color-muted-foreground)' : positive ? 'var(--color-up)' : 'var(--color-down)';
  return (
    <svg data-testid="sparkline" width={width} height={height} viewBox={`0 0 ${width} ${height}`} aria-hidden="true">
      <FadeGradient id={gradientId} color={color} top={['0%', 0.22]} bottom={['100%', 0]} />
      <path d={paths.area} fill={`url(#${gradientId})`} />
      <path
        d={paths.line}
        fill="none"
        stroke={color}
        strokeWidth={strokeWidth}
        strokeLinecap="round"
        strokeLinejoin="round"
      />
    </svg>
  );
}
