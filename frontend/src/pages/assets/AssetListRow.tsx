// One asset in a list: name with its badges, figures, and the hover actions.
import { Archive, ArchiveRestore, ArrowRightLeft, Pencil } from 'lucide-react';
import { memo } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';

import { isLiability } from '../../api/assetValue';
import { useAssetActions } from '../../components/assets/useAssetActions';
import { HintTooltip } from '../../components/shell/HintTooltip';
import { mergeClasses } from '../../lib/mergeClasses';
import { assetDialogStore } from '../../stores/assetDialogStore';
import { assetsViewStore } from '../../stores/assetsViewStore';
import { Badge, LiabilityBadge, LiquidityBadge, RiskBadge } from './Badges';
import { formatSnapshotDate, formatXirr } from './display';
import { type HoldingItem, isStale, signedValue } from './holdings';
import { DeleteAction, HoverAction, HoverActions } from './HoverActions';
import { PnlCell } from './PnlCell';
import { useMoney } from './useMoney';

interface AssetListRowProps {
  holding: HoldingItem;
  compact?: boolean;
  showInstitution?: boolean;
  onOpen?: (id: string) => void;
}

// An archived asset, or one whose own-currency value is below 0.001, can change its status.
export const canChangeStatus = (item: HoldingItem) => item.status === 'archived' || Math.abs(item.marketValue) < 0.001;

function SnapshotBadge({ item }: { item: HoldingItem }) {
  const { t, i18n } = useTranslation();
  const stale = isStale(item);
  return (
    <HintTooltip
      label={stale ? t('assets.sheet.staleData', '数据过期') : t('assets.sheet.snapshotDate', '最后快照日期')}
    >
      <span
        data-testid="snapshot-date-badge"
        data-stale={String(stale)}
        className={mergeClasses('font-mono text-[11px]', stale ? 'text-destructive' : 'text-success')}
      >
        {formatSnapshotDate(item.latestSnapshotDate, i18n.language)}
      </span>
    </HintTooltip>
  );
}

export const AssetListRow = memo(function AssetListRow({
  holding: item,
  compact = false,
  showInstitution = false,
  onOpen,
}: AssetListRowProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const money = useMoney();
  const actions = useAssetActions();
  const batchMode = assetsViewStore((state) => state.batchMode);
  const selected = assetsViewStore((state) => state.selectedIds.includes(item.id));
  const archived = item.status === 'archived';
  const statusEnabled = canChangeStatus(item);
  const open = () => {
    if (onOpen) onOpen(item.id);
    else void navigate(`/assets/${item.id}`);
  };

  return (
    <div
      data-testid="asset-row"
      data-asset={item.name}
      className={mergeClasses(
        'group hover:bg-muted/50 relative flex items-center gap-3 rounded-lg px-3',
        compact ? 'h-9' : 'h-11',
      )}
    >
      {batchMode && (
        <input
          type="checkbox"
          aria-label={item.name}
          checked={selected}
          onChange={() => assetsViewStore.getState().toggleSelected(item.id)}
        />
      )}
      <button type="button" className="flex min-w-0 flex-1 flex-col items-start text-left" onClick={open}>
        <span className="flex max-w-full items-center gap-1.5">
          <span className="truncate text-sm font-medium">{item.name}</span>
          {archived ? <Badge>{t('assets.archived')}</Badge> : <SnapshotBadge item={item} />}
          <RiskBadge risk={item.risk} />
          <LiquidityBadge liquidity={item.liquidity} className="hidden sm:inline-flex" />
          {isLiability(item) && <LiabilityBadge />}
        </span>
        <span className="text-muted-foreground flex max-w-full items-center gap-1.5 truncate text-[11px]">
          {item.ticker && <span className="font-mono">{item.ticker}</span>}
          <span>{item.currency.toUpperCase()}</span>
          {showInstitution && (
            <span>
              {item.instName} · {item.catName}
            </span>
          )}
          {item.tags.length > 0 && (
            <span className="hidden sm:inline">{item.tags.map((tag) => `#${tag}`).join(' ')}</span>
          )}
        </span>
      </button>
      <div className="flex shrink-0 items-center gap-4 font-mono text-sm">
        <span className="hidden sm:inline">{money.amount(signedValue(item))}</span>
        <PnlCell item={item} className="text-xs" />
        <span className="w-14 text-right text-xs">{formatXirr(item.xirr)}</span>
        <span className="text-muted-foreground hidden w-10 text-right text-xs md:inline">
          {item.allocationPct.toFixed(0)}%
        </span>
      </div>
      {!batchMode && (
        <HoverActions className="top-1/2 right-2 -translate-y-1/2">
          <HoverAction
            icon={Pencil}
            label={t('assets.asset.editTooltip')}
            onPress={() => assetDialogStore.getState().openEditAsset(item)}
          />
          <HoverAction
            icon={ArrowRightLeft}
            label={t('assets.asset.moveTooltip')}
            onPress={() => assetDialogStore.getState().openMoveAssets([item.id])}
          />
          <HoverAction
            testId="row-status"
            icon={archived ? ArchiveRestore : Archive}
            disabled={!statusEnabled}
            label={
              archived
                ? t('assets.asset.restoreTooltip')
                : statusEnabled
                  ? t('assets.asset.archiveTooltip')
                  : t('assets.asset.cannotArchiveNonZero')
            }
            onPress={() => void actions.setAssetStatus(item.id, archived ? 'active' : 'archived')}
          />
          <DeleteAction
            testId="row-delete"
            label={t('assets.asset.deleteTooltip')}
            title={t('assets.asset.deleteTitle', '删除资产')}
            description={t('assets.asset.deleteConfirm')}
            onConfirm={() => void actions.removeAsset(item.id)}
          />
        </HoverActions>
      )}
    </div>
  );
});
