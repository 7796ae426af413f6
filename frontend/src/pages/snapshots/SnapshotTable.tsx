// Every listed valuation as a virtualised table row: date with the local time of recording, asset
// path, the figures (money masked in privacy mode), currency, note and edit and delete buttons.
// Rows have one fixed height (long texts are cut, their whole text in a tooltip), so scrolling
// never measures a row and the list's size is known before it is drawn.
import { useVirtualizer } from '@tanstack/react-virtual';
import { ArrowUpDown } from 'lucide-react';
import { memo, useMemo, useRef } from 'react';
import { useTranslation } from 'react-i18next';

import type { AssetSnapshot } from '../../api/types';
import { parseUtcDateTime } from '../../lib/dates';
import { amountDigits, decimalText, localeDigits, priceDigits, rateDigits } from '../../lib/formatDisplayNumber';
import { itemAt } from '../../lib/listItems';
import { mergeClasses } from '../../lib/mergeClasses';
import { privacyStore } from '../../stores/privacyStore';
import { MASK } from '../assets/display';
import type { AssetPath, SortOrder } from './ledger';
import { type ActionLabels, actionLabels, RowActions } from './RowActions';

interface SnapshotTableProps {
  snapshots: AssetSnapshot[];
  pathMap: Map<string, AssetPath>;
  sortOrder: SortOrder;
  locale: string;
  onToggleSort: () => void;
  onEdit: (snapshot: AssetSnapshot) => void;
  onDelete: (snapshot: AssetSnapshot) => void;
  onOpenAsset: (assetId: string) => void;
}

const COLUMNS = 9;
const ROW_HEIGHT = 61;

// One time formatter a locale: building one costs more than formatting a row.
const timeFormatters = new Map<string, Intl.DateTimeFormat>();
function timeFormatter(locale: string) {
  let held = timeFormatters.get(locale);
  if (!held) {
    held = new Intl.DateTimeFormat(locale, { timeStyle: 'medium' });
    timeFormatters.set(locale, held);
  }
  return held;
}

// The stored UTC time of recording in the local clock.
const localTime = (createdAt: string, locale: string) => {
  const instant = parseUtcDateTime(createdAt);
  return instant ? timeFormatter(locale).format(instant) : '';
};

interface RowLabels extends ActionLabels {
  unknownAsset: string;
}

interface RowProps {
  snapshot: AssetSnapshot;
  labels: RowLabels;
  path: AssetPath | undefined;
  locale: string;
  privacy: boolean;
  index: number;
  onEdit: (snapshot: AssetSnapshot) => void;
  onDelete: (snapshot: AssetSnapshot) => void;
  onOpenAsset: (assetId: string) => void;
}

const SnapshotTableRow = memo(function SnapshotTableRow(props: RowProps) {
  const { snapshot, path, locale, privacy, labels } = props;
  const { currency } = snapshot;
  // The figures in the valuation's currency, and its rate, are masked in privacy mode.
  const masked = (text: string, digits: (value: number) => string) => (privacy ? MASK : decimalText(text, digits));
  const cell = 'px-3 py-3 align-top';
  return (
    <tr data-index={props.index} data-testid="snapshot-row" className="border-t" style={{ height: ROW_HEIGHT }}>
      <td className={cell}>
        <div className="font-mono">{snapshot.snapshot_date}</div>
        <div data-testid="snapshot-row-time" className="text-muted-foreground text-xs">
          {localTime(snapshot.created_at, locale)}
        </div>
      </td>
      <td className={cell}>
        <div className="text-muted-foreground max-w-[240px] truncate text-xs" title={path?.full}>
          {path?.short ?? '? / ?'}
        </div>
        <button
          type="button"
          className="text-primary block max-w-[240px] truncate text-left hover:underline"
          title={path?.assetName}
          onClick={() => props.onOpenAsset(snapshot.asset_id)}
        >
          {path?.assetName ?? labels.unknownAsset}
        </button>
      </td>
      <td className={`${cell} text-right font-mono`}>
        {decimalText(snapshot.quantity, (value) => localeDigits(value, 2, locale))}
      </td>
      <td className={`${cell} text-right font-mono`}>
        {masked(snapshot.unit_price, (value) => priceDigits(value, currency, locale))}
      </td>
      <td className={`${cell} text-right font-mono`}>
        {masked(snapshot.amount, (value) => amountDigits(value, currency, locale))}
      </td>
      <td className={cell}>
        <span className="bg-fill rounded-full px-2 py-0.5 font-mono text-xs">{currency}</span>
      </td>
      <td className={`${cell} text-right font-mono`}>
        {masked(snapshot.exchange_rate, (value) => rateDigits(value, locale))}
      </td>
      <td className={`${cell} max-w-[260px] truncate`} title={snapshot.note || undefined}>
        {snapshot.note || '-'}
      </td>
      <td className={`${cell} bg-background-elevated sticky right-0 border-l`}>
        <RowActions labels={labels} onEdit={() => props.onEdit(snapshot)} onDelete={() => props.onDelete(snapshot)} />
      </td>
    </tr>
  );
});

export function SnapshotTable(props: SnapshotTableProps) {
  const { t } = useTranslation();
  const labels = useMemo(() => ({ ...actionLabels(t), unknownAsset: t('snapshots.unknownAsset') }), [t]);
  const privacy = privacyStore((state) => state.privacyMode);
  const scrollRef = useRef<HTMLDivElement>(null);
  const { snapshots } = props;
  const virtualizer = useVirtualizer({
    count: snapshots.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => ROW_HEIGHT,
    overscan: 10,
  });
  const items = virtualizer.getVirtualItems();
  const above = items[0]?.start ?? 0;
  const lastShown = items.at(-1);
  const below = lastShown ? virtualizer.getTotalSize() - lastShown.end : 0;
  const header = 'text-caption bg-fill-tertiary px-3 py-2 text-left font-semibold uppercase';
  const numeric = `${header} text-right`;
  return (
    <div className="bg-background-elevated rounded-2xl border">
      <div
        ref={scrollRef}
        data-testid="snapshot-table"
        className="h-[calc(100vh-320px)] max-h-[760px] min-h-[320px] overflow-auto"
      >
        <table className="w-full min-w-[900px] text-sm">
          <thead className="sticky top-0 z-10">
            <tr>
              <th className={header}>
                <button
                  type="button"
                  data-testid="snapshot-sort"
                  className="inline-flex items-center gap-1 uppercase"
                  onClick={props.onToggleSort}
                >
                  {t('snapshots.date')}
                  <ArrowUpDown className={mergeClasses('size-3.5', props.sortOrder === 'desc' && 'text-primary')} />
                </button>
              </th>
              <th className={header}>{t('snapshots.assetName', 'Asset')}</th>
              <th className={numeric}>{t('snapshots.quantity')}</th>
              <th className={numeric}>{t('snapshots.unitPrice')}</th>
              <th className={numeric}>{t('snapshots.marketValue')}</th>
              <th className={header}>{t('snapshots.currency')}</th>
              <th className={numeric}>{t('snapshots.rate')}</th>
              <th className={header}>{t('snapshots.note')}</th>
              <th className={`${header} sticky right-0 border-l`}>{t('common.actions', '操作')}</th>
            </tr>
          </thead>
          <tbody>
            {snapshots.length === 0 ? (
              <tr>
                <td
                  colSpan={COLUMNS}
                  data-testid="snapshot-empty-filter"
                  className="text-muted-foreground px-3 py-10 text-center"
                >
                  {t('snapshots.emptyFilter', '暂无符合条件的记录')}
                </td>
              </tr>
            ) : (
              <>
                <tr aria-hidden="true" style={{ height: above }} />
                {items.map((item) => {
                  const snapshot = itemAt(snapshots, item.index);
                  return (
                    <SnapshotTableRow
                      key={snapshot.id}
                      index={item.index}
                      snapshot={snapshot}
                      labels={labels}
                      path={props.pathMap.get(snapshot.asset_id)}
                      locale={props.locale}
                      privacy={privacy}
                      onEdit={props.onEdit}
                      onDelete={props.onDelete}
                      onOpenAsset={props.onOpenAsset}
                    />
                  );
                })}
                <tr aria-hidden="true" style={{ height: below }} />
              </>
            )}
          </tbody>
        </table>
      </div>
    </div>
  );
}
