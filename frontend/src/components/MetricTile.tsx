// One labelled figure: a formatted number (masked money in privacy mode) or custom content, with an
// optional info tooltip and an accessory beside the value. Nothing is cut: a long label wraps, and
// the accessory goes below a value it does not fit beside.
import { Info } from 'lucide-react';
import { Tooltip } from 'radix-ui';
import type { ReactNode } from 'react';

import type { NumberFormat } from '../lib/formatDisplayNumber';
import { mergeClasses } from '../lib/mergeClasses';
import { AnimatedNumber } from './AnimatedNumber';

interface MetricTileProps {
  label: string;
  value?: number;
  format?: NumberFormat;
  currencySymbol?: string;
  currency?: string | null;
  decimals?: number;
  suffix?: string;
  valueClassName?: string;
  accessory?: ReactNode;
  tooltip?: string;
  children?: ReactNode;
  testId?: string;
}

export function MetricTile(props: MetricTileProps) {
  const {
    label,
    value = 0,
    format = 'number',
    currencySymbol,
    currency,
    decimals,
    suffix,
    valueClassName,
    accessory,
    tooltip,
    children,
  } = props;
  return (
    <div data-testid={props.testId ?? 'metric-tile'} className="bg-background-elevated min-w-0 rounded-2xl border p-4">
      <div className="flex items-start gap-1">
        <span className="text-muted-foreground min-w-0 text-xs break-words">{label}</span>
        {tooltip && (
          <Tooltip.Root delayDuration={300}>
            <Tooltip.Trigger asChild>
              <button
                type="button"
                aria-label={tooltip}
                className="text-muted-foreground hover:text-foreground shrink-0"
              >
                <Info className="size-3.5" />
              </button>
            </Tooltip.Trigger>
            <Tooltip.Portal>
              <Tooltip.Content
                sideOffset={6}
                className="glass-panel text-footnote z-60 max-w-[240px] rounded-lg px-2.5 py-1.5"
              >
                {tooltip}
              </Tooltip.Content>
            </Tooltip.Portal>
          </Tooltip.Root>
        )}
      </div>
      <div className="mt-1 flex flex-wrap items-baseline justify-between gap-x-2">
        <div
          data-testid="metric-value"
          className={mergeClasses('min-w-0 text-lg font-semibold break-words', valueClassName)}
        >
          {children ?? (
            <AnimatedNumber
              value={value}
              format={format}
              currencySymbol={currencySymbol}
              currency={currency}
              decimals={decimals}
              suffix={suffix}
            />
          )}
        </div>
        {accessory && <div className="shrink-0 text-xs font-medium">{accessory}</div>}
      </div>
    </div>
  );
}
