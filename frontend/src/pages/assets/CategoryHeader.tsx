// A category's sticky header on the institution page: collapse, batch selection, its count and value,
// and the hover actions.
import { ChevronDown, ChevronRight, FolderPlus, Pencil, Plus, Trash2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import { activatesButton } from '../../lib/buttonKeys';
import { assetDialogStore, type CategoryRecord } from '../../stores/assetDialogStore';
import { assetsViewStore } from '../../stores/assetsViewStore';
import type { FlatEntry } from './holdings';
import { HoverAction, HoverActions } from './HoverActions';
import { useMoney } from './useMoney';

export function CategoryHeader({
  entry,
  collapsed,
  filtered,
  category,
  rowIds,
  onToggle,
  onDelete,
}: {
  entry: Extract<FlatEntry, { kind: 'category' }>;
  collapsed: boolean;
  filtered: boolean;
  category: CategoryRecord;
  rowIds: string[];
  onToggle: () => void;
  onDelete: () => void;
}) {
  const { t } = useTranslation();
  const money = useMoney();
  const batchMode = assetsViewStore((state) => state.batchMode);
  const selectedIds = assetsViewStore((state) => state.selectedIds);
  const allSelected = rowIds.length > 0 && rowIds.every((id) => selectedIds.includes(id));
  const Chevron = collapsed ? ChevronRight : ChevronDown;
  return (
    // The toggle and the actions side by side: a control holds no other control.
    <div
      data-testid="category-header"
      data-cat={entry.catName}
      className="group bg-background relative flex h-10 items-center gap-2 px-2 text-sm font-medium"
    >
      {batchMode && (
        <input
          type="checkbox"
          aria-label={entry.catName}
          checked={allSelected}
          onChange={() => assetsViewStore.getState().selectMany(rowIds, !allSelected)}
        />
      )}
      <div
        role="button"
        tabIndex={0}
        aria-expanded={!collapsed}
        className="flex h-full min-w-0 flex-1 cursor-pointer items-center gap-2 outline-none focus-visible:ring-primary/40 focus-visible:ring-2 rounded-md"
        onClick={onToggle}
        onKeyDown={(event) => activatesButton(event) && onToggle()}
      >
        <Chevron className="text-muted-foreground size-4" />
        <span className="truncate">{entry.catName}</span>
        <span data-testid="category-count" className="bg-muted rounded-full px-2 text-[11px]">
          {filtered ? `${entry.matched}/${entry.total}` : entry.total}
        </span>
        {entry.matched > 0 && <span className="ml-auto pr-2 font-mono text-xs">{money.amount(entry.totalValue)}</span>}
      </div>
      <HoverActions className="top-1/2 right-2 -translate-y-1/2">
        <HoverAction
          icon={Plus}
          label={t('assets.addAsset')}
          onPress={() => assetDialogStore.getState().openAddAsset(category.id)}
        />
        <HoverAction
          icon={Pencil}
          label={t('assets.category.editTooltip')}
          onPress={() => assetDialogStore.getState().openEditCategory(category)}
        />
        <HoverAction
          testId="category-move"
          icon={FolderPlus}
          label={t('assets.category.moveTooltip')}
          onPress={() => assetDialogStore.getState().openMoveCategory(category)}
        />
        <HoverAction
          testId="category-delete"
          icon={Trash2}
          destructive
          label={t('assets.category.deleteTooltip')}
          onPress={onDelete}
        />
      </HoverActions>
    </div>
  );
}
