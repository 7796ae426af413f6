// The sortable, virtualised table of the shown assets, with keyboard movement and a total row.
import { useVirtualizer } from '@tanstack/react-virtual';
import { ArrowDown, ArrowUp, ArrowUpDown } from 'lucide-react';
import { memo, type KeyboardEvent, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';

import { isLiability } from '../../api/assetValue';
import { useMediaQuery } from '../../hooks/useMediaQuery';
import { fixedText } from '../../lib/formatDisplayNumber';
import { itemAt } from '../../lib/listItems';
import { mergeClasses } from '../../lib/mergeClasses';
import { pnlColors } from '../../lib/pnlColors';
import { assetsViewStore } from '../../stores/assetsViewStore';
import { LiabilityBadge, LiquidityBadge, RiskBadge } from './Badges';
import { formatXirr } from './display';
import {
  type HoldingItem,
  INITIAL_SORT,
  nextSort,
  signedValue,
  type SortColumn,
  sortHoldingItems,
  summarizeHoldings,
  type TableSort,
} from './holdings';
import { PnlCell } from './PnlCell';
import { useMoney } from './useMoney';

// Columns: selection, name, institution, value, P&L, XIRR, risk, liquidity.
const GRID = 'grid items-center gap-3 px-3';

function columnsFor(batch: boolean, wide: boolean, widest: boolean): string {
  return [
    batch && '28px',
    'minmax(10rem,2fr)',
    wide && 'minmax(6rem,1fr)',
    '8rem',
    '9rem',
    '5rem',
    widest && '5rem',
    widest && '6rem',
  ]
    .filter(Boolean)
    .join(' ');
}

function SortHeader({
  column,
  sort,
  align,
  onSort,
  children,
}: {
  column: SortColumn;
  sort: TableSort;
  align: 'left' | 'right';
  onSort: (column: SortColumn) => void;
  children: string;
}) {
  const active = sort.column === column;
  const Arrow = active ? (sort.descending ? ArrowDown : ArrowUp) : ArrowUpDown;
  const arrow = <Arrow className={mergeClasses('size-3', !active && 'opacity-30')} />;
  return (
    <span role="columnheader" aria-sort={active ? (sort.descending ? 'descending' : 'ascending') : undefined}>
      <button
        type="button"
        data-testid={`sort-${column}`}
        data-direction={active ? (sort.descending ? 'descending' : 'ascending') : undefined}
        className={mergeClasses('flex w-full items-center gap-1', align === 'right' && 'justify-end')}
        onClick={() => onSort(column)}
      >
        {align === 'right' && arrow}
        {children}
        {align === 'left' && arrow}
      </button>
    </span>
  );
}

const TableRow = memo(function TableRow({
  item,
  columns,
  batch,
  wide,
  widest,
  highlighted,
  onOpen,
}: {
  item: HoldingItem;
  columns: string;
  batch: boolean;
  wide: boolean;
  widest: boolean;
  highlighted: boolean;
  onOpen: () => void;
}) {
  const { t } = useTranslation();
  const money = useMoney();
  const selected = assetsViewStore((state) => state.selectedIds.includes(item.id));
  return (
    <div
      role="row"
      data-testid="asset-row"
      data-asset={item.name}
      data-highlighted={highlighted || undefined}
      className={mergeClasses(
        GRID,
        'hover:bg-muted/50 h-full cursor-pointer border-b text-sm',
        highlighted && 'bg-muted',
      )}
      style={{ gridTemplateColumns: columns }}
      onClick={onOpen}
    >
      {batch && (
        <span role="cell">
          <input
            type="checkbox"
            aria-label={item.name}
            checked={selected}
            onClick={(event) => event.stopPropagation()}
            onChange={() => assetsViewStore.getState().toggleSelected(item.id)}
          />
        </span>
      )}
      <span role="cell" className="bg-background/0 sticky left-0 flex min-w-0 items-center gap-1.5">
        <span className="truncate font-medium">{item.name}</span>
        {item.ticker && <span className="text-muted-foreground font-mono text-[11px]">{item.ticker}</span>}
        {isLiability(item) && <LiabilityBadge />}
      </span>
      {wide && (
        <span role="cell" className="text-muted-foreground truncate">
          {item.instName}
        </span>
      )}
      <span role="cell" className="text-right font-mono">
        {money.amount(signedValue(item))}
      </span>
      <span role="cell" className="text-right">
        <PnlCell item={item} />
      </span>
      <span role="cell" className="text-right font-mono">
        {formatXirr(item.xirr)}
      </span>
      {widest && (
        <span role="cell" className="text-center">
          <RiskBadge risk={item.risk} />
        </span>
      )}
      {widest && (
        <span role="cell" className="text-center">
          <LiquidityBadge liquidity={item.liquidity} short />
        </span>
      )}
      <span className="sr-only">{t('assets.view.table')}</span>
    </div>
  );
});

export function AssetTable({ assets }: { assets: HoldingItem[] }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const money = useMoney();
  const batch = assetsViewStore((state) => state.batchMode);
  const density = assetsViewStore((state) => state.density);
  const selectedIds = assetsViewStore((state) => state.selectedIds);
  const wide = useMediaQuery('(min-width: 768px)');
  const widest = useMediaQuery('(min-width: 1024px)');
  const [sort, setSort] = useState<TableSort>(INITIAL_SORT);
  const [highlight, setHighlight] = useState<number | null>(null);
  const scrollRef = useRef<HTMLDivElement>(null);
  const rows = useMemo(() => sortHoldingItems(assets, sort), [assets, sort]);
  const totals = useMemo(() => summarizeHoldings(rows), [rows]);
  const rowHeight = density === 'compact' ? 36 : 44;
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => rowHeight,
    overscan: 10,
  });
  useEffect(() => virtualizer.measure(), [rowHeight, virtualizer]);
  useEffect(() => {
    if (highlight !== null) virtualizer.scrollToIndex(highlight);
  }, [highlight, virtualizer]);

  const columns = columnsFor(batch, wide, widest);
  const allSelected = rows.length > 0 && rows.every((item) => selectedIds.includes(item.id));
  const open = (index: number) => {
    setHighlight(index);
    void navigate(`/assets/${itemAt(rows, index).id}`);
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (rows.length === 0) return;
    const last = rows.length - 1;
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      const step = event.key === 'ArrowDown' ? 1 : -1;
      setHighlight((current) => (current === null ? 0 : Math.min(last, Math.max(0, current + step))));
    } else if (event.key === 'Enter' && highlight !== null) {
      event.preventDefault();
      open(highlight);
    } else if (event.key === 'Escape') {
      setHighlight(null);
    }
  };
  const totalPnlColor = pnlColors()(totals.pnl >= 0).text;

  return (
    <div
      role="grid"
      aria-label={t('assets.view.table')}
      tabIndex={0}
      data-testid="asset-table"
      onKeyDown={onKeyDown}
      className="bg-background-elevated focus-visible:ring-primary/40 overflow-hidden rounded-2xl border outline-none focus-visible:ring-2"
    >
      <div
        role="row"
        className={mergeClasses(GRID, 'text-muted-foreground h-10 border-b text-xs font-medium')}
        style={{ gridTemplateColumns: columns }}
      >
        {batch && (
          <span role="columnheader">
            <input
              type="checkbox"
              aria-label="select all"
              checked={allSelected}
              onChange={() =>
                assetsViewStore.getState().selectMany(
                  rows.map((item) => item.id),
                  !allSelected,
                )
              }
            />
          </span>
        )}
        <SortHeader column="name" sort={sort} align="left" onSort={(column) => setSort(nextSort(sort, column))}>
          {t('assets.view.name')}
        </SortHeader>
        {wide && <span role="columnheader" />}
        <SortHeader column="marketValue" sort={sort} align="right" onSort={(column) => setSort(nextSort(sort, column))}>
          {t('asset.performance.marketValue')}
        </SortHeader>
        <SortHeader column="pnl" sort={sort} align="right" onSort={(column) => setSort(nextSort(sort, column))}>
          {t('dashboard.periodPnL')}
        </SortHeader>
        <SortHeader column="xirr" sort={sort} align="right" onSort={(column) => setSort(nextSort(sort, column))}>
          XIRR
        </SortHeader>
        {widest && (
          <span role="columnheader" className="text-center">
            {t('assets.form.risk')}
          </span>
        )}
        {widest && (
          <span role="columnheader" className="text-center">
            {t('assets.form.liquidity')}
          </span>
        )}
      </div>
      <div ref={scrollRef} className="max-h-[60vh] overflow-auto">
        <div style={{ height: virtualizer.getTotalSize(), position: 'relative' }}>
          {virtualizer.getVirtualItems().map((virtual) => {
            const item = itemAt(rows, virtual.index);
            return (
              <div
                key={item.id}
                style={{
                  position: 'absolute',
                  top: 0,
                  left: 0,
                  right: 0,
                  height: rowHeight,
                  transform: `translateY(${virtual.start}px)`,
                }}
              >
                <TableRow
                  item={item}
                  columns={columns}
                  batch={batch}
                  wide={wide}
                  widest={widest}
                  highlighted={highlight === virtual.index}
                  onOpen={() => open(virtual.index)}
                />
              </div>
            );
          })}
        </div>
      </div>
      <div
        role="row"
        className={mergeClasses(GRID, 'bg-muted/40 h-11 text-sm font-semibold')}
        style={{ gridTemplateColumns: columns }}
      >
        {batch && <span role="cell" />}
        <span role="rowheader">{t('assets.view.total')}</span>
        {wide && <span role="cell" />}
        <span role="cell" data-testid="table-total" className="text-right font-mono">
          {money.amount(totals.netWorth)}
        </span>
        <span role="cell" className={mergeClasses('text-right font-mono', totalPnlColor)}>
          {money.whole(totals.pnl)}
        </span>
        <span role="cell" className="text-right font-mono">
          {fixedText(totals.weightedXirr * 100, 1)}%
        </span>
        {widest && <span role="cell" />}
        {widest && <span role="cell" />}
      </div>
    </div>
  );
}
