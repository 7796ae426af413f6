// One ranked asset of the movers list: name and badges, price trend, value, volatility and P&L.
import { Equal, TrendingDown, TrendingUp } from 'lucide-react';
import { memo } from 'react';
import { useTranslation } from 'react-i18next';

import { isLiability } from '../../api/assetValue';
import { MiniSparkline } from '../../components/MiniSparkline';
import { activatesButton } from '../../lib/buttonKeys';
import { fixedText } from '../../lib/formatDisplayNumber';
import { mergeClasses } from '../../lib/mergeClasses';
import { formatAmount } from '../assets/display';
import type { MoverRow as MoverRecord } from './movers';

export type Density = 'comfortable' | 'compact';

const RANK_CLASSES = ['font-bold text-amber-500', 'font-bold text-slate-400', 'font-bold text-orange-500'];

interface MoverRowProps {
  row: MoverRecord;
  rank: number;
  trend: number[];
  density: Density;
  symbol: string;
  privacy: boolean;
  locale: string;
  onOpen: (id: string) => void;
}

export const MoverRow = memo(function MoverRow({
  row,
  rank,
  trend,
  density,
  symbol,
  privacy,
  locale,
  onOpen,
}: MoverRowProps) {
  const { t } = useTranslation();
  const tone = row.delta > 0 ? 'text-up' : row.delta < 0 ? 'text-down' : 'text-muted-foreground';
  const Glyph = row.delta > 0 ? TrendingUp : row.delta < 0 ? TrendingDown : Equal;
  return (
    <div
      role="button"
      tabIndex={0}
      data-index-row
      data-testid="mover-row"
      className={mergeClasses(
        'hover:bg-muted/50 flex cursor-pointer items-center gap-2 rounded-lg px-2 text-sm',
        density === 'compact' ? 'py-1' : 'py-2.5',
      )}
      onClick={() => onOpen(row.id)}
      onKeyDown={(event) => activatesButton(event) && onOpen(row.id)}
    >
      <span className={mergeClasses('w-8 shrink-0 font-mono', RANK_CLASSES[rank - 1] ?? 'text-muted-foreground')}>
        {rank}
      </span>
      <span className="flex min-w-0 flex-1 items-center gap-1.5">
        <span className="truncate font-medium" title={row.name}>
          {row.name}
        </span>
        {row.status === 'archived' && (
          <span className="text-muted-foreground shrink-0 rounded border px-1 text-[10px]">{t('assets.archived')}</span>
        )}
        {isLiability(row) && (
          <span className="bg-destructive/10 text-destructive shrink-0 rounded px-1 text-[10px]">
            {t('assets.liability')}
          </span>
        )}
      </span>
      {density === 'comfortable' && (
        <span className="flex w-20 shrink-0 justify-center">
          {trend.length >= 2 ? (
            <MiniSparkline data={trend} width={64} height={22} positive={row.delta >= 0} neutral={row.delta === 0} />
          ) : (
            <span className="text-muted-foreground">—</span>
          )}
        </span>
      )}
      <span data-testid="mover-value" className="w-[8.5rem] shrink-0 text-right font-mono">
        {formatAmount(row.current, symbol, privacy, locale)}
      </span>
      <span className="text-muted-foreground w-20 shrink-0 text-right font-mono">{`${row.volatility.toFixed(1)}%`}</span>
      <span className="flex w-44 shrink-0 items-center justify-end gap-2">
        <span data-testid="mover-pnl" className={mergeClasses('font-mono font-semibold', tone)}>
          {`${row.delta > 0 ? '+' : ''}${formatAmount(row.delta, symbol, privacy, locale)}`}
        </span>
        <span className={mergeClasses('flex w-16 items-center justify-end gap-0.5 font-mono text-xs', tone)}>
          <Glyph className="size-3" />
          {`${row.delta > 0 ? '+' : ''}${fixedText(row.pct, 1)}%`}
        </span>
      </span>
    </div>
  );
});
