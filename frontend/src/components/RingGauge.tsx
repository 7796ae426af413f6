// A percentage as a ring that fills clockwise from the top; values are held to 0-100.
interface RingGaugeProps {
  value: number;
  size?: number;
  strokeWidth?: number;
  color?: string;
  trackColor?: string;
  label?: string;
  showValue?: boolean;
  decimals?: number;
}

export function RingGauge(props: RingGaugeProps) {
  const {
    size = 64,
    strokeWidth = 6,
    color = 'var(--color-primary)',
    trackColor = 'var(--color-fill)',
    label,
    showValue = true,
    decimals = 0,
  } = props;
  const value = Math.min(100, Math.max(0, Number.isFinite(props.value) ? props.value : 0));
  const radius = (size - strokeWidth) / 2;
  const circumference = 2 * Math.PI * radius;
  const text = `${value.toFixed(decimals)}%`;
  return (
    <div
      data-testid="ring-gauge"
      role="img"
      aria-label={label ? `${label}: ${text}` : text}
      className="relative inline-flex shrink-0 items-center justify-center"
      style={{ width: size, height: size }}
    >
      <svg width={size} height={size} className="-rotate-90" aria-hidden="true">
        <circle cx={size / 2} cy={size / 2} r={radius} fill="none" stroke={trackColor} strokeWidth={strokeWidth} />
        <circle
          cx={size / 2}
          cy={size / 2}
          r={radius}
          fill="none"
          stroke={color}
          strokeWidth={strokeWidth}
          strokeLinecap="round"
          strokeDasharray={circumference}
          strokeDashoffset={circumference * (1 - value / 100)}
          style={{ transition: 'stroke-dashoffset 0.6s cubic-bezier(0.16, 1, 0.3, 1)' }}
        />
      </svg>
      {showValue && <span className="absolute font-mono text-[10px] font-semibold tabular-nums">{text}</span>}
    </div>
  );
}
