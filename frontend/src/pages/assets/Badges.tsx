// The small tinted labels of risk, liquidity and liability.
import { useTranslation } from 'react-i18next';

import type { AssetLiquidity, AssetRisk } from '../../api/types';
import { mergeClasses } from '../../lib/mergeClasses';
import { LIQUIDITY_STYLES } from './display';

export function Badge({
  className,
  color,
  children,
}: {
  className?: string;
  color?: string;
  children: React.ReactNode;
}) {
  return (
    <span
      className={mergeClasses(
        'inline-flex items-center rounded-md px-1.5 py-0.5 text-[11px] leading-none font-medium whitespace-nowrap',
        color && 'tinted-label',
        className,
      )}
      style={color ? ({ '--label-color': color } as React.CSSProperties) : undefined}
    >
      {children}
    </span>
  );
}

const RISK_COLOR: Record<string, string> = {
  low: 'var(--color-chart-3)',
  medium: 'var(--color-warning)',
  high: 'var(--color-destructive)',
};

export const riskLabelKey = (risk: string) => `assets.form.risk${risk.charAt(0).toUpperCase()}${risk.slice(1)}`;

export function RiskBadge({ risk }: { risk: AssetRisk }) {
  const { t } = useTranslation();
  return <Badge color={RISK_COLOR[risk] ?? 'var(--color-muted-foreground)'}>{t(riskLabelKey(risk))}</Badge>;
}

export function LiquidityBadge({
  liquidity,
  short = false,
  className,
}: {
  liquidity: AssetLiquidity;
  short?: boolean;
  className?: string;
}) {
  const { t } = useTranslation();
  const style = LIQUIDITY_STYLES[liquidity];
  if (!style) return null;
  return (
    <Badge className={className} color={style.color}>
      {t(short ? style.shortKey : style.longKey)}
    </Badge>
  );
}

export function LiabilityBadge() {
  const { t } = useTranslation();
  return <Badge color="var(--color-destructive)">{t('assets.liability')}</Badge>;
}
