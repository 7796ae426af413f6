// One institution: its header card, then its categories and archived assets in one virtualised list.
import { defaultRangeExtractor, type Range, useVirtualizer } from '@tanstack/react-virtual';
import { Archive, ChevronDown, ChevronRight, FolderPlus, Pencil, Plus, SquareCheck, Trash2, X } from 'lucide-react';
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate, useParams } from 'react-router';

import { usePortfolioOverview } from '../../api/portfolioQueries';
import type { InstitutionCard } from '../../api/types';
import { AssetDialogs } from '../../components/assets/AssetDialogs';
import { ConfirmDialog } from '../../components/assets/ConfirmDialog';
import { buttonClass, outlineButtonClass } from '../../components/assets/ModalDialog';
import { useAssetActions } from '../../components/assets/useAssetActions';
import { EmptyState } from '../../components/EmptyState';
import { MiniSparkline } from '../../components/MiniSparkline';
import { MAIN_SCROLL_ID } from '../../components/shell/AppLayout';
import { mergeClasses } from '../../lib/mergeClasses';
import { pnlColors } from '../../lib/pnlColors';
import { assetDialogStore, type CategoryRecord } from '../../stores/assetDialogStore';
import { assetsViewStore } from '../../stores/assetsViewStore';
import { filterStore } from '../../stores/filterStore';
import { AssetListRow } from './AssetListRow';
import { BatchActionBar } from './BatchActionBar';
import { formatXirr } from './display';
import { ARCHIVED_KEY, buildFlatList, buildInstitutionGroups, type FlatEntry, matchesSearch } from './holdings';
import { HoverAction, HoverActions } from './HoverActions';
import { editableInstitution, sparklineValues } from './institutionCard';
import { institutionTypeIcon, institutionTypeKey } from './institutionTypes';
import { useHoldingItems } from './useHoldingItems';
import { useMoney } from './useMoney';

function HeaderCard({ card, firstCategoryId, matched, total, filtered }: {
  card: InstitutionCard;
  firstCategoryId: string | null;
  matched: number;
  total: number;
  filtered: boolean;
}) {
  const { t } = useTranslation();
  const money = useMoney();
  const batchMode = assetsViewStore((state) => state.batchMode);
  const Icon = institutionTypeIcon(card.institutionType);
  const pnl = card.pnl ?? 0;
  const values = sparklineValues(card);
  return (
    <section className="bg-background-elevated rounded-2xl border p-5">
      <div className="flex items-start gap-3">
        <span className="bg-primary/10 text-primary flex size-11 items-center justify-center rounded-xl">
          <Icon className="size-5" />
        </span>
        <div className="min-w-0 flex-1">
          <h1 className="truncate text-xl font-semibold">{card.name}</h1>
          <div className="text-muted-foreground text-sm">
            {t(institutionTypeKey(card.institutionType))} · {t('assets.overview.assetCount', { count: card.assetCount })}
          </div>
        </div>
        <button type="button" className={outlineButtonClass} onClick={() => assetDialogStore.getState().openEditInstitution(editableInstitution(card))}>
          <Pencil className="size-3.5" />
          <span className="hidden sm:inline">{t('assets.sheet.editInstitution', '编辑机构')}</span>
        </button>
      </div>
      <div className="mt-4 flex items-end justify-between gap-4">
        <div>
          <div className="font-mono text-3xl font-semibold">{money.amount(card.netWorth ?? 0)}</div>
          <div className="mt-1 flex gap-4 text-sm">
            <span className={mergeClasses('font-mono', pnlColors()(pnl >= 0).text)}>{money.signedPnl(pnl)}</span>
            <span className="text-muted-foreground">
              {t('assets.sheet.xirr')} {formatXirr(card.xirr)}
            </span>
          </div>
        </div>
        <MiniSparkline data={values} width={72} height={22} positive={values.length < 2 || values[values.length - 1] >= values[0]} />
      </div>
      <div className="mt-4 flex items-center gap-2">
        <button type="button" data-testid="institution-add-asset" className={buttonClass} onClick={() => assetDialogStore.getState().openAddAsset(firstCategoryId)}>
          <Plus className="size-4" />
          {t('assets.addAsset')}
        </button>
        <button type="button" data-testid="institution-add-category" className={outlineButtonClass} onClick={() => assetDialogStore.getState().openAddCategory(card.id)}>
          <FolderPlus className="size-4" />
          <span className="hidden sm:inline">{t('assets.addCategory')}</span>
        </button>
        <button
          type="button"
          data-testid="institution-batch-toggle"
          aria-pressed={batchMode}
          className={mergeClasses(outlineButtonClass, 'ml-auto', batchMode && 'bg-primary text-primary-foreground border-primary')}
          onClick={() => assetsViewStore.getState().setBatchMode(!batchMode)}
        >
          <SquareCheck className="size-4" />
          {t('assets.batch.manage')}
        </button>
      </div>
      {filtered && (
        <div className="bg-muted mt-3 flex items-center justify-between rounded-full px-3 py-1 text-xs">
          <span>{t('assets.sheet.filteredCount', { matched, total })}</span>
          <button type="button" data-testid="institution-clear-filters" className="flex items-center gap-1" onClick={() => filterStore.getState().resetFiltersAndSearch()}>
            <X className="size-3" />
            {t('assets.sheet.clearFilters', '清除筛选')}
          </button>
        </div>
      )}
    </section>
  );
}

function CategoryHeader({ entry, collapsed, filtered, category, rowIds, onToggle, onDelete }: {
  entry: Extract<FlatEntry, { kind: 'category' }>;
  collapsed: boolean;
  filtered: boolean;
  category: CategoryRecord;
  rowIds: string[];
  onToggle(): void;
  onDelete(): void;
}) {
  const { t } = useTranslation();
  const money = useMoney();
  const batchMode = assetsViewStore((state) => state.batchMode);
  const selectedIds = assetsViewStore((state) => state.selectedIds);
  const allSelected = rowIds.length > 0 && rowIds.every((id) => selectedIds.includes(id));
  const Chevron = collapsed ? ChevronRight : ChevronDown;
  return (
    <div
      role="button"
      tabIndex={0}
      data-testid="category-header"
      data-cat={entry.catName}
      aria-expanded={!collapsed}
      className="group bg-background relative flex h-10 cursor-pointer items-center gap-2 px-2 text-sm font-medium"
      onClick={onToggle}
      onKeyDown={(event) => {
        if (event.key === 'Enter' || event.key === ' ') {
          event.preventDefault();
          onToggle();
        }
      }}
    >
      <Chevron className="text-muted-foreground size-4" />
      {batchMode && (
        <input
          type="checkbox"
          aria-label={entry.catName}
          checked={allSelected}
          onClick={(event) => event.stopPropagation()}
          onChange={() => assetsViewStore.getState().selectMany(rowIds, !allSelected)}
        />
      )}
      <span className="truncate">{entry.catName}</span>
      <span data-testid="category-count" className="bg-muted rounded-full px-2 text-[11px]">
        {filtered ? `${entry.matched}/${entry.total}` : entry.total}
      </span>
      {entry.matched > 0 && <span className="ml-auto pr-2 font-mono text-xs">{money.amount(entry.totalValue)}</span>}
      <HoverActions className="top-1/2 right-2 -translate-y-1/2">
        <HoverAction icon={Plus} label={t('assets.addAsset')} onPress={() => assetDialogStore.getState().openAddAsset(category.id)} />
        <HoverAction icon={Pencil} label={t('assets.category.editTooltip')} onPress={() => assetDialogStore.getState().openEditCategory(category)} />
        <HoverAction testId="category-move" icon={FolderPlus} label={t('assets.category.moveTooltip')} onPress={() => assetDialogStore.getState().openMoveCategory(category)} />
        <HoverAction testId="category-delete" icon={Trash2} destructive label={t('assets.category.deleteTooltip')} onPress={onDelete} />
      </HoverActions>
    </div>
  );
}

export function InstitutionPage() {
  const { t } = useTranslation();
  const { instId = '' } = useParams();
  const navigate = useNavigate();
  const { data: overview } = usePortfolioOverview();
  const actions = useAssetActions();
  const search = filterStore((state) => state.searchQuery);
  const { active, archived, shown, filtered } = useHoldingItems(overview);
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(() => new Set([ARCHIVED_KEY]));
  const [deleting, setDeleting] = useState<string | null>(null);
  const card = overview?.institutions.find((institution) => institution.id === instId);

  useEffect(() => {
    if (overview && !card) navigate('/assets', { replace: true });
  }, [overview, card, navigate]);
  // Batch mode belongs to this visit.
  useEffect(
    () => () => {
      assetsViewStore.getState().clearSelection();
      assetsViewStore.getState().setBatchMode(false);
    },
    [],
  );

  const mine = useMemo(() => {
    const own = <T extends { instId: string }>(list: T[]) => list.filter((item) => item.instId === instId);
    const ownArchived = own(archived);
    const groups = buildInstitutionGroups(overview?.categories ?? [], instId, active, shown);
    const shownArchived = search.trim() !== '' ? ownArchived.filter((item) => matchesSearch(item, search)) : ownArchived;
    return {
      groups,
      activeCount: own(active).length,
      shownCount: own(shown).length,
      archivedCount: ownArchived.length,
      flat: buildFlatList(groups, collapsed, ownArchived, shownArchived, search),
    };
  }, [overview, instId, active, archived, shown, search, collapsed]);

  // The list starts below the header card: its offset inside the scrolling area.
  const listRef = useRef<HTMLDivElement>(null);
  const [scrollMargin, setScrollMargin] = useState(0);
  useLayoutEffect(() => {
    const area = document.getElementById(MAIN_SCROLL_ID);
    const list = listRef.current;
    if (!area || !list) return;
    setScrollMargin(list.getBoundingClientRect().top - area.getBoundingClientRect().top + area.scrollTop);
  });
  // The header of the group at the top of the view is always drawn, and drawn sticking there.
  const headerIndexes = useMemo(() => [...mine.flat.keys()].filter((index) => mine.flat[index].kind !== 'row'), [mine.flat]);
  const stickyIndex = useRef<number | null>(null);
  const rangeExtractor = useCallback(
    (range: Range) => {
      stickyIndex.current = headerIndexes.filter((index) => index <= range.startIndex).pop() ?? null;
      const drawn = defaultRangeExtractor(range);
      const sticky = stickyIndex.current;
      return sticky === null || drawn.includes(sticky) ? drawn : [sticky, ...drawn];
    },
    [headerIndexes],
  );
  const virtualizer = useVirtualizer({
    count: mine.flat.length,
    scrollMargin,
    getScrollElement: () => document.getElementById(MAIN_SCROLL_ID),
    estimateSize: (index) => (mine.flat[index]?.kind === 'row' ? 44 : 40),
    overscan: 10,
    rangeExtractor,
  });

  if (!overview || !card) {
    return <div className="text-muted-foreground p-8">{overview ? null : t('common.loading')}</div>;
  }

  const toggle = (key: string) =>
    setCollapsed((current) => {
      const next = new Set(current);
      if (!next.delete(key)) next.add(key);
      return next;
    });
  const categoryRecord = (catId: string, catName: string): CategoryRecord => ({
    id: catId,
    institutionId: instId,
    name: catName,
    sortOrder: overview.categories.find((category) => category.id === catId)?.sortOrder ?? 0,
  });
  const empty = mine.activeCount === 0 && mine.archivedCount === 0 && mine.groups.length === 0;
  const items = virtualizer.getVirtualItems();

  const renderEntry = (entry: FlatEntry) => {
    if (entry.kind === 'row') {
      return (
        <div className="relative pl-7">
          <span className="bg-border absolute top-0 bottom-0 left-5 w-px" />
          <AssetListRow holding={entry.item} />
        </div>
      );
    }
    if (entry.kind === 'archived') {
      const open = search.trim() !== '' || !collapsed.has(ARCHIVED_KEY);
      const Chevron = open ? ChevronDown : ChevronRight;
      return (
        <button
          type="button"
          data-testid="archived-group-toggle"
          aria-expanded={open}
          className="bg-background text-muted-foreground flex h-10 w-full items-center gap-2 px-2 text-sm"
          onClick={() => toggle(ARCHIVED_KEY)}
        >
          <Chevron className="size-4" />
          <Archive className="size-4" />
          {t('assets.archivedGroupTitle', { count: entry.count })}
        </button>
      );
    }
    const group = mine.groups.find((candidate) => candidate.catId === entry.catId);
    return (
      <CategoryHeader
        entry={entry}
        collapsed={collapsed.has(entry.catId)}
        filtered={filtered}
        category={categoryRecord(entry.catId, entry.catName)}
        rowIds={group?.rows.map((row) => row.id) ?? []}
        onToggle={() => toggle(entry.catId)}
        onDelete={() => setDeleting(entry.catId)}
      />
    );
  };

  return (
    <div data-testid="institution-page" className="mx-auto flex max-w-5xl flex-col gap-4 px-4 pb-8 sm:px-6">
      <HeaderCard
        card={card}
        firstCategoryId={mine.groups[0]?.catId ?? null}
        matched={mine.shownCount}
        total={mine.activeCount}
        filtered={filtered}
      />
      {empty ? (
        <EmptyState
          icon={Plus}
          title={t('assets.emptyAssets')}
          action={
            <button type="button" className={buttonClass} onClick={() => assetDialogStore.getState().openAddAsset(null)}>
              {t('assets.addAsset')}
            </button>
          }
        />
      ) : (
        <div data-testid="institution-asset-list" className="bg-background-elevated relative rounded-2xl border p-1">
          <div ref={listRef} style={{ height: virtualizer.getTotalSize(), position: 'relative' }}>
            {items.map((virtual) => (
              <div
                key={virtual.key}
                data-index={virtual.index}
                ref={virtualizer.measureElement}
                // The sticky header stays in the flow at the list's top and sticks from there; -top-6 takes
                // back the main area's top padding so that it meets the view's top edge.
                className={virtual.index === stickyIndex.current ? 'sticky -top-6 z-10' : undefined}
                style={
                  virtual.index === stickyIndex.current
                    ? undefined
                    : { position: 'absolute', top: 0, left: 0, right: 0, transform: `translateY(${virtual.start - scrollMargin}px)` }
                }
              >
                {renderEntry(mine.flat[virtual.index])}
              </div>
            ))}
          </div>
        </div>
      )}
      <BatchActionBar />
      <ConfirmDialog
        open={deleting !== null}
        onOpenChange={(open) => !open && setDeleting(null)}
        destructive
        title={t('assets.category.deleteTitle', '删除分类')}
        description={t('assets.category.deleteConfirm')}
        confirmLabel={t('common.delete')}
        onConfirm={() => deleting && void actions.removeCategory(deleting)}
      />
      <AssetDialogs />
    </div>
  );
}
