// A short label beside a control, in the glass look.
import { Tooltip } from 'radix-ui';
import type { ReactNode } from 'react';

interface HintTooltipProps {
  label: ReactNode;
  children: ReactNode;
  side?: 'top' | 'right' | 'bottom' | 'left';
  delay?: number;
  offset?: number;
  // no tooltip at all (the label is visible anyway)
  disabled?: boolean;
}

export function HintTooltip({ label, children, side = 'top', delay, offset = 8, disabled = false }: HintTooltipProps) {
  if (disabled) return children;
  return (
    <Tooltip.Root delayDuration={delay}>
      <Tooltip.Trigger asChild>{children}</Tooltip.Trigger>
      <Tooltip.Portal>
        <Tooltip.Content
          side={side}
          sideOffset={offset}
          className="glass-panel text-footnote text-foreground z-60 rounded-lg px-2.5 py-1.5"
        >
          {label}
        </Tooltip.Content>
      </Tooltip.Portal>
    </Tooltip.Root>
  );
}
