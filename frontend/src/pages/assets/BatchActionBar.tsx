// The floating bar of the batch selection: move, restore, archive, delete, cancel.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { X } from 'lucide-react';

import { usePortfolioOverview } from '../../api/portfolioQueries';
import { ConfirmDialog } from '../../components/assets/ConfirmDialog';
import { useAssetActions } from '../../components/assets/useAssetActions';
import { assetDialogStore } from '../../stores/assetDialogStore';
import { assetsViewStore } from '../../stores/assetsViewStore';

type Operation = 'archive' | 'restore' | 'delete';

const TEXTS: Record<Operation, { title: string; confirm: string; label: string; done: string }> = {
  archive: {
    title: 'assets.batch.archiveTitle',
    confirm: 'assets.batch.archiveConfirm',
    label: 'assets.archive',
    done: 'assets.batch.archived',
  },
  restore: {
    title: 'assets.batch.restoreTitle',
    confirm: 'assets.batch.restoreConfirm',
    label: 'assets.batch.restore',
    done: 'assets.batch.restored',
  },
  delete: {
    title: 'assets.batch.deleteTitle',
    confirm: 'assets.batch.deleteConfirm',
    label: 'common.delete',
    done: 'assets.batch.deleted',
  },
};

export function BatchActionBar() {
  const { t } = useTranslation();
  const selectedIds = assetsViewStore((state) => state.selectedIds);
  const { data: overview } = usePortfolioOverview();
  const actions = useAssetActions();
  const [asking, setAsking] = useState<Operation | null>(null);
  if (selectedIds.length === 0) return null;

  const selected = (overview?.holdings ?? []).filter((holding) => selectedIds.includes(holding.id));
  const isArchived = (holding: (typeof selected)[number]) => holding.status.toLowerCase() === 'archived';
  const anyArchived = selected.some(isArchived);
  const anyActive = selected.some((holding) => !isArchived(holding));

  // Step by step; a refused step ends the run with the selection kept and no final toast.
  const run = async (operation: Operation) => {
    let count = 0;
    for (const holding of selected) {
      if (operation === 'archive' && isArchived(holding)) continue;
      if (operation === 'restore' && !isArchived(holding)) continue;
      const ok =
        operation === 'delete'
          ? await actions.removeAsset(holding.id)
          : await actions.setAssetStatus(holding.id, operation === 'archive' ? 'archived' : 'active');
      if (!ok) return;
      count += 1;
    }
    toast.success(t(TEXTS[operation].done, { count: operation === 'delete' ? selectedIds.length : count }));
    assetsViewStore.getState().clearSelection();
  };

  const button = 'hover:bg-muted rounded-full px-3 py-1 text-xs font-medium';
  return (
    <div className="pointer-events-none sticky bottom-4 z-30 mt-4 flex justify-center">
      <div
        data-testid="batch-bar"
        className="glass-panel pointer-events-auto flex items-center gap-1 rounded-full px-3 py-1.5"
      >
        <span className="px-2 text-xs">
          <span className="font-mono font-semibold">{selectedIds.length}</span> {t('assets.batch.selected')}
        </span>
        <button
          type="button"
          data-testid="batch-move"
          className={button}
          onClick={() => assetDialogStore.getState().openMoveAssets([...selectedIds])}
        >
          {t('assets.batch.move')}
        </button>
        {anyArchived && (
          <button type="button" data-testid="batch-restore" className={button} onClick={() => setAsking('restore')}>
            {t('assets.batch.restore')}
          </button>
        )}
        {anyActive && (
          <button type="button" data-testid="batch-archive" className={button} onClick={() => setAsking('archive')}>
            {t('assets.archive')}
          </button>
        )}
        <button
          type="button"
          data-testid="batch-delete"
          className={`${button} text-destructive`}
          onClick={() => setAsking('delete')}
        >
          {t('common.delete')}
        </button>
        <button
          type="button"
          aria-label={t('common.cancel')}
          className="hover:bg-muted rounded-full p-1"
          onClick={() => assetsViewStore.getState().clearSelection()}
        >
          <X className="size-3.5" />
        </button>
      </div>
      {asking && (
        <ConfirmDialog
          open
          onOpenChange={(open) => !open && setAsking(null)}
          destructive={asking === 'delete'}
          title={t(TEXTS[asking].title)}
          description={t(TEXTS[asking].confirm, { count: selectedIds.length })}
          confirmLabel={t(TEXTS[asking].label)}
          onConfirm={() => void run(asking)}
        />
      )}
    </div>
  );
}
