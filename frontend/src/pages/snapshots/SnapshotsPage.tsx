// The ledger of every valuation and life event: month statistics, a date range and two tabs.
import { Plus } from 'lucide-react';
import { useQueryClient } from '@tanstack/react-query';
import { useDeferredValue, useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';

import { type AssetTree, assetTreeKeys, treeAssets, useAllValuations, useAssetTree } from '../../api/assetTreeQueries';
import { deleteSnapshot } from '../../api/commandApi';
import { pageLog } from '../../api/pageLog';
import { useDeleteLifeEvent, useLifeEvents } from '../../api/timelineQueries';
import type { Asset, AssetCategory, AssetSnapshot, Institution, LifeEvent } from '../../api/types';
import { ConfirmDialog } from '../../components/assets/ConfirmDialog';
import { ModalDialog } from '../../components/assets/ModalDialog';
import { DatePickerButton } from '../../components/DatePickerButton';
import { LifeEventDialog } from '../../components/lifeEvents/LifeEventDialog';
import { MetricTile } from '../../components/MetricTile';
import { PageHeader } from '../../components/PageHeader';
import { mergeClasses } from '../../lib/mergeClasses';
import { currencyStore } from '../../stores/currencyStore';
import { SnapshotForm } from '../assetDetail/SnapshotForm';
import {
  type Bounds,
  buildAssetPaths,
  ledgerStatistics,
  type LedgerStatistics,
  QUICK_RANGES,
  type QuickRange,
  quickRangeBounds,
  recordingOrder,
  snapshotsWithin,
  type SortOrder,
  visibleEvents,
} from './ledger';
import { LifeEventsTable } from './LifeEventsTable';
import { SnapshotTable } from './SnapshotTable';

interface Ledger {
  snapshots: AssetSnapshot[];
  institutions: Record<string, Institution>;
  categories: Record<string, AssetCategory>;
  assets: Record<string, Asset>;
}

const byId = <T extends { id: string }>(list: T[]) => Object.fromEntries(list.map((item) => [item.id, item]));

// The tree is walked from the institutions down as the page shows it.
function ledgerOf(snapshots: AssetSnapshot[], tree: AssetTree): Ledger {
  const categories = tree.institutions.flatMap((institution) => tree.categories[institution.id] ?? []);
  return {
    snapshots,
    institutions: byId(tree.institutions),
    categories: byId(categories),
    assets: byId(treeAssets(tree)),
  };
}

const NO_LEDGER: Ledger = { snapshots: [], institutions: {}, categories: {}, assets: {} };

// The month statistics of a large ledger take longer than its first rows: they are worked out in a
// task after the frame that paints those rows, not in a render (a render that React sets aside for a
// more urgent update would work them out again). Until then the tiles hold their place.
function useLedgerStatistics(ledger: Ledger): LedgerStatistics | null {
  const [stats, setStats] = useState<LedgerStatistics | null>(null);
  useEffect(() => {
    if (ledger === NO_LEDGER) return;
    let task: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      task = setTimeout(() => setStats(ledgerStatistics(ledger.snapshots, ledger.assets)));
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(task);
    };
  }, [ledger]);
  // After a change the figures of the ledger before it stand until the new ones are in.
  return stats;
}

const TILE_PLACES = [0, 1, 2, 3].map((index) => (
  <div key={index} className="bg-fill h-[72px] animate-pulse rounded-2xl" />
));

const RANGE_KEYS: Record<QuickRange, [string, string]> = {
  '1M': ['snapshots.range.1m', '1月'],
  '3M': ['snapshots.range.3m', '3月'],
  '6M': ['snapshots.range.6m', '6月'],
  '1Y': ['snapshots.range.1y', '1年'],
  MAX: ['snapshots.range.max', '全部'],
};

export function SnapshotsPage() {
  const { t, i18n } = useTranslation();
  const navigate = useNavigate();
  currencyStore((state) => state.baseCurrency);
  const symbol = currencyStore.getState().getCurrencySymbol();
  const lifeEvents = useLifeEvents();
  const deleteLifeEvent = useDeleteLifeEvent();

  const client = useQueryClient();
  const tree = useAssetTree();
  const valuations = useAllValuations();
  const [ledger, setLedger] = useState<Ledger>(NO_LEDGER);
  const [tab, setTab] = useState<'assets' | 'events'>('assets');
  const [sortOrder, setSortOrder] = useState<SortOrder>('desc');
  const [range, setRange] = useState<QuickRange | null>('1Y');
  const [bounds, setBounds] = useState<Bounds>(() => quickRangeBounds('1Y'));
  const [editing, setEditing] = useState<AssetSnapshot | null>(null);
  const [deleting, setDeleting] = useState<AssetSnapshot | null>(null);
  const [eventDialog, setEventDialog] = useState<{ open: boolean; event: LifeEvent | null }>({
    open: false,
    event: null,
  });
  const [deletingEvent, setDeletingEvent] = useState<LifeEvent | null>(null);

  useEffect(() => {
    if (tree.data && valuations.data) setLedger(ledgerOf(valuations.data, tree.data));
  }, [tree.data, valuations.data]);
  const loadError = tree.error ?? valuations.error;
  useEffect(() => {
    if (loadError) console.error('Failed to load snapshot data:', loadError);
  }, [loadError]);
  // After the page's own edit or deletion the held valuations are older than the change.
  const reloadValuations = () => void client.invalidateQueries({ queryKey: assetTreeKeys.valuations() });

  const deferredBounds = useDeferredValue(bounds);
  const deferredOrder = useDeferredValue(sortOrder);
  const pathMap = useMemo(
    () => buildAssetPaths(ledger.institutions, ledger.categories, ledger.assets),
    [ledger.institutions, ledger.categories, ledger.assets],
  );
  const orderedSnapshots = useMemo(
    () => recordingOrder(ledger.snapshots, deferredOrder),
    [ledger.snapshots, deferredOrder],
  );
  const shownSnapshots = useMemo(
    () => snapshotsWithin(orderedSnapshots, deferredBounds),
    [orderedSnapshots, deferredBounds],
  );
  const shownEvents = useMemo(
    () => visibleEvents(lifeEvents.data ?? [], deferredBounds, deferredOrder),
    [lifeEvents.data, deferredBounds, deferredOrder],
  );
  const stats = useLedgerStatistics(ledger);

  const chooseRange = (chosen: QuickRange) => {
    setRange(chosen);
    setBounds(quickRangeBounds(chosen));
  };
  const setBound = (side: keyof Bounds) => (date: Date | null) => {
    setRange(null);
    setBounds((held) => ({ ...held, [side]: date }));
  };
  const toggleSort = () => setSortOrder((order) => (order === 'desc' ? 'asc' : 'desc'));

  const confirmDeleteSnapshot = async (snapshot: AssetSnapshot) => {
    try {
      await deleteSnapshot(snapshot.id);
      reloadValuations();
    } catch (error) {
      void pageLog.error('Failed to delete snapshot:', error);
      window.alert(t('snapshots.deleteFailed', '删除快照失败'));
    }
  };
  const confirmDeleteEvent = async (event: LifeEvent) => {
    try {
      await deleteLifeEvent.mutateAsync(event.id);
    } catch (error) {
      void pageLog.error('Failed to delete life event:', error);
      window.alert(t('common.deleteFailed', '删除失败'));
    }
  };

  // The month tiles: two counts, then two sums of money in the base currency.
  const statTiles = stats && [
    { testId: 'stat-total', label: t('snapshots.strip.total', '快照总数'), value: stats.total },
    { testId: 'stat-months', label: t('snapshots.strip.coveredMonths', '覆盖月数'), value: stats.coveredMonths },
    {
      testId: 'stat-latest',
      label: t('snapshots.strip.latestNetWorth', '最新月份净值'),
      value: stats.latest,
      money: true,
    },
    {
      testId: 'stat-avg-change',
      label: t('snapshots.strip.avgChange', '月均变化'),
      value: stats.avgChange,
      money: true,
      signed: true,
    },
  ];
  const editedAsset = editing ? ledger.assets[editing.asset_id] : undefined;
  const tabClass = (selected: boolean) =>
    mergeClasses(
      'rounded-full px-4 py-1.5 text-sm font-medium',
      selected ? 'bg-background shadow-sm' : 'text-muted-foreground hover:text-foreground',
    );

  return (
    <div data-testid="snapshots-page">
      <PageHeader title={t('snapshots.title')} subtitle={t('snapshots.description')} />
      {ledger === NO_LEDGER && !tree.isError && !valuations.isError ? (
        <div data-testid="snapshots-skeleton" className="flex flex-col gap-4">
          <div className="grid grid-cols-2 gap-3 md:grid-cols-4">{TILE_PLACES}</div>
          <div className="bg-fill h-[420px] animate-pulse rounded-2xl" />
        </div>
      ) : (
        <div className="flex flex-col gap-5">
          <div data-testid="snapshot-stats" className="grid grid-cols-2 gap-3 md:grid-cols-4">
            {statTiles
              ? statTiles.map(({ testId, label, value, money, signed }) => (
                  <MetricTile
                    key={testId}
                    testId={testId}
                    label={label}
                    value={value}
                    decimals={0}
                    format={money ? 'currency' : 'number'}
                    currencySymbol={money ? symbol : undefined}
                    valueClassName={signed ? (value >= 0 ? 'text-up' : 'text-down') : undefined}
                  />
                ))
              : TILE_PLACES}
          </div>
          <div className="flex flex-wrap items-center justify-between gap-3">
            <div role="tablist" className="bg-fill flex gap-1 rounded-full p-1">
              <button
                type="button"
                role="tab"
                aria-selected={tab === 'assets'}
                className={tabClass(tab === 'assets')}
                onClick={() => setTab('assets')}
              >
                {t('snapshots.tab.assets', '资产快照')}
              </button>
              <button
                type="button"
                role="tab"
                aria-selected={tab === 'events'}
                className={tabClass(tab === 'events')}
                onClick={() => setTab('events')}
              >
                {t('snapshots.tab.events', '生活事件')}
              </button>
            </div>
            <div className="flex flex-wrap items-center gap-2">
              <div className="flex gap-1">
                {QUICK_RANGES.map((code) => (
                  <button
                    key={code}
                    type="button"
                    data-testid={`quick-range-${code}`}
                    aria-pressed={range === code}
                    className={mergeClasses(
                      'rounded-full px-3 py-1 text-xs font-medium',
                      range === code ? 'bg-primary text-primary-foreground' : 'hover:bg-muted',
                    )}
                    onClick={() => chooseRange(code)}
                  >
                    {t(RANGE_KEYS[code][0], RANGE_KEYS[code][1])}
                  </button>
                ))}
              </div>
              <span className="bg-separator hidden h-5 w-px sm:block" />
              <DatePickerButton
                testId="range-start"
                date={bounds.start}
                setDate={setBound('start')}
                placeholder={t('common.startDate', '开始日期')}
              />
              <span className="text-muted-foreground">-</span>
              <DatePickerButton
                testId="range-end"
                date={bounds.end}
                setDate={setBound('end')}
                placeholder={t('common.endDate', '结束日期')}
              />
            </div>
          </div>
          {tab === 'assets' ? (
            ledger.snapshots.length === 0 ? (
              <div className="text-muted-foreground rounded-2xl border border-dashed p-10 text-center">
                {t('snapshots.noHistory')}
              </div>
            ) : (
              <>
                <div data-testid="snapshot-count" className="text-muted-foreground text-sm">
                  {t('snapshots.totalRecords', { count: shownSnapshots.length, defaultValue: '共 {{count}} 条记录' })}
                </div>
                <SnapshotTable
                  snapshots={shownSnapshots}
                  pathMap={pathMap}
                  sortOrder={sortOrder}
                  locale={i18n.language}
                  onToggleSort={toggleSort}
                  onEdit={setEditing}
                  onDelete={setDeleting}
                  onOpenAsset={(assetId) => void navigate(`/assets/${assetId}`)}
                />
              </>
            )
          ) : (
            <>
              <div className="flex items-center justify-between">
                <div data-testid="life-event-count" className="text-muted-foreground text-sm">
                  {t('snapshots.events.totalRecords', {
                    count: shownEvents.length,
                    defaultValue: '共 {{count}} 条记录',
                  })}
                </div>
                <button
                  type="button"
                  data-testid="add-life-event"
                  className="bg-primary text-primary-foreground inline-flex items-center gap-1 rounded-full px-4 py-1.5 text-sm font-medium"
                  onClick={() => setEventDialog({ open: true, event: null })}
                >
                  <Plus className="size-4" />
                  {t('timeline.addEvent', '添加事件')}
                </button>
              </div>
              <LifeEventsTable
                events={shownEvents}
                sortOrder={sortOrder}
                onToggleSort={toggleSort}
                onEdit={(event) => setEventDialog({ open: true, event })}
                onDelete={setDeletingEvent}
              />
            </>
          )}
        </div>
      )}
      <ModalDialog
        open={editing !== null}
        onClose={() => setEditing(null)}
        title={t('snapshots.editRecord', '修改快照')}
        width="max-w-2xl"
      >
        {editing && editedAsset && (
          <SnapshotForm
            key={editing.id}
            asset={editedAsset}
            initialSnapshot={editing}
            showHeading={false}
            onCancel={() => setEditing(null)}
            onSuccess={() => {
              setEditing(null);
              reloadValuations();
            }}
          />
        )}
      </ModalDialog>
      <ConfirmDialog
        open={deleting !== null}
        onOpenChange={(open) => !open && setDeleting(null)}
        title={t('common.delete', '删除')}
        description={t('snapshots.deleteConfirm', '确定要删除这条快照吗？')}
        destructive
        confirmLabel={t('common.delete', '删除')}
        onConfirm={() => deleting && void confirmDeleteSnapshot(deleting)}
      />
      <ConfirmDialog
        open={deletingEvent !== null}
        onOpenChange={(open) => !open && setDeletingEvent(null)}
        title={t('common.delete', '删除')}
        description={t('common.deleteConfirm', '确定要删除吗？')}
        destructive
        confirmLabel={t('common.delete', '删除')}
        onConfirm={() => deletingEvent && void confirmDeleteEvent(deletingEvent)}
      />
      <LifeEventDialog
        isOpen={eventDialog.open}
        eventToEdit={eventDialog.event}
        onClose={() => setEventDialog({ open: false, event: null })}
      />
    </div>
  );
}
