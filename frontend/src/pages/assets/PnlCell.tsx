// A P&L figure: trend glyph, the unsigned rounded amount and the percentage, coloured by its sign.
import { Minus, TrendingDown, TrendingUp } from 'lucide-react';

import { fixedText } from '../../lib/formatDisplayNumber';
import { mergeClasses } from '../../lib/mergeClasses';
import { pnlColors } from '../../lib/pnlColors';
import type { HoldingItem } from './holdings';
import { useMoney } from './useMoney';

export function PnlCell({ item, className }: { item: Pick<HoldingItem, 'pnl' | 'pnlPct'>; className?: string }) {
  const money = useMoney();
  const flat = Math.abs(item.pnl) < 0.01;
  const Glyph = flat ? Minus : item.pnl > 0 ? TrendingUp : TrendingDown;
  const color = flat ? 'text-muted-foreground' : pnlColors()(item.pnl >= 0).text;
  return (
    <span className={mergeClasses('inline-flex items-center gap-1 font-mono whitespace-nowrap', color, className)}>
      <Glyph className="size-3.5" />
      {money.whole(Math.abs(item.pnl))}
      <span className="text-[11px]">({fixedText(item.pnlPct, 1)}%)</span>
    </span>
  );
}
