// One institution: its header card, then its categories and archived assets in one virtualised list.
import { defaultRangeExtractor, type Range, useVirtualizer } from '@tanstack/react-virtual';
import { Archive, ChevronDown, ChevronRight, Plus } from 'lucide-react';
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate, useParams } from 'react-router';

import { usePortfolioOverview } from '../../api/portfolioQueries';
import { AssetDialogs } from '../../components/assets/AssetDialogs';
import { ConfirmDialog } from '../../components/assets/ConfirmDialog';
import { buttonClass } from '../../components/assets/ModalDialog';
import { useAssetActions } from '../../components/assets/useAssetActions';
import { EmptyState } from '../../components/EmptyState';
import { MAIN_SCROLL_ID } from '../../components/shell/AppLayout';
import { itemAt } from '../../lib/listItems';
import { assetDialogStore, type CategoryRecord } from '../../stores/assetDialogStore';
import { assetsViewStore } from '../../stores/assetsViewStore';
import { filterStore } from '../../stores/filterStore';
import { AssetListRow } from './AssetListRow';
import { BatchActionBar } from './BatchActionBar';
import { CategoryHeader } from './CategoryHeader';
import { ARCHIVED_KEY, buildFlatList, buildInstitutionGroups, type FlatEntry, matchesSearch } from './holdings';
import { InstitutionHeaderCard } from './InstitutionHeaderCard';
import { useHoldingItems } from './useHoldingItems';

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
    if (overview && !card) void navigate('/assets', { replace: true });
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
    const shownArchived =
      search.trim() !== '' ? ownArchived.filter((item) => matchesSearch(item, search)) : ownArchived;
    return {
      groups,
      activeCount: own(active).length,
      shownCount: own(shown).length,
      archivedCount: ownArchived.length,
      flat: buildFlatList(groups, collapsed, ownArchived, shownArchived, search),
    };
  }, [overview, instId, active, archived, shown, search, collapsed]);

  // The list starts below the header card: its offset inside the scrolling area, measured after every
  // render because the card's height follows the data and the window; an equal offset renders nothing.
  const listRef = useRef<HTMLDivElement>(null);
  const [scrollMargin, setScrollMargin] = useState(0);
  // eslint-disable-next-line react-hooks/exhaustive-deps -- no dependency list on purpose (above)
  useLayoutEffect(() => {
    const area = document.getElementById(MAIN_SCROLL_ID);
    const list = listRef.current;
    if (!area || !list) return;
    setScrollMargin(list.getBoundingClientRect().top - area.getBoundingClientRect().top + area.scrollTop);
  });
  // The header of the group at the top of the view is always drawn, and drawn sticking there.
  const headerIndexes = useMemo(
    () => mine.flat.flatMap((entry, index) => (entry.kind === 'row' ? [] : [index])),
    [mine.flat],
  );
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
      <InstitutionHeaderCard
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
            <button
              type="button"
              className={buttonClass}
              onClick={() => assetDialogStore.getState().openAddAsset(null)}
            >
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
                    : {
                        position: 'absolute',
                        top: 0,
                        left: 0,
                        right: 0,
                        transform: `translateY(${virtual.start - scrollMargin}px)`,
                      }
                }
              >
                {renderEntry(itemAt(mine.flat, virtual.index))}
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
