// One institution's figures as a tile that opens its page; the hover actions add, edit and delete.
import { Pencil, Plus, TriangleAlert } from 'lucide-react';
import { memo } from 'react';
import { useTranslation } from 'react-i18next';

import { usePortfolioOverview } from '../../api/portfolioQueries';
import { useAssetActions } from '../../components/assets/useAssetActions';
import { MiniSparkline } from '../../components/MiniSparkline';
import { HintTooltip } from '../../components/shell/HintTooltip';
import { fixedText } from '../../lib/formatDisplayNumber';
import { activatesButton } from '../../lib/buttonKeys';
import { firstItem, lastItem } from '../../lib/listItems';
import { mergeClasses } from '../../lib/mergeClasses';
import { pnlColors } from '../../lib/pnlColors';
import { assetDialogStore } from '../../stores/assetDialogStore';
import { formatXirr } from './display';
import type { InstitutionTileFigures } from './holdings';
import { DeleteAction, HoverAction, HoverActions } from './HoverActions';
import { institutionTypeIcon, institutionTypeKey } from './institutionTypes';
import { editableInstitution, sparklineValues } from './institutionCard';
import { useMoney } from './useMoney';

interface InstitutionTileProps {
  card: InstitutionTileFigures;
  filtered: boolean;
  onOpen: (id: string) => void;
}

export const InstitutionTile = memo(function InstitutionTile({ card, filtered, onOpen }: InstitutionTileProps) {
  const { t } = useTranslation();
  const money = useMoney();
  const actions = useAssetActions();
  const { data: overview } = usePortfolioOverview();
  const { inst } = card;
  const Icon = institutionTypeIcon(inst.institutionType);
  const color = pnlColors()(card.pnl >= 0).text;
  const values = filtered && card.matchedCount < inst.assetCount ? [] : sparklineValues(inst);

  const addAsset = () => {
    const first = overview?.categories.find((category) => category.institutionId === inst.id);
    if (first) assetDialogStore.getState().openAddAsset(first.id);
    else assetDialogStore.getState().openAddCategory(inst.id);
  };

  return (
    <div className="group relative">
      <div
        role="button"
        tabIndex={0}
        data-testid="institution-card"
        data-institution={inst.name}
        className="bg-background-elevated hover:border-primary/40 focus-visible:ring-primary/40 flex h-full cursor-pointer flex-col gap-3 rounded-2xl border p-4 outline-none focus-visible:ring-2"
        onClick={() => onOpen(inst.id)}
        onKeyDown={(event) => activatesButton(event) && onOpen(inst.id)}
      >
        <div className="flex items-center gap-3">
          <span className="bg-primary/10 text-primary flex size-9 items-center justify-center rounded-xl">
            <Icon className="size-4" />
          </span>
          <div className="min-w-0">
            <div className="flex items-center gap-1.5">
              <span className="truncate font-semibold">{inst.name}</span>
              {inst.staleCount > 0 && (
                <HintTooltip label={t('assets.overview.staleWarn', { count: inst.staleCount })}>
                  <TriangleAlert className="text-warning size-3.5" />
                </HintTooltip>
              )}
            </div>
            <div className="text-muted-foreground text-xs">
              {t(institutionTypeKey(inst.institutionType))} ·{' '}
              {filtered
                ? t('assets.overview.matchedAssets', { matched: card.matchedCount, total: inst.assetCount })
                : t('assets.overview.assetCount', { count: inst.assetCount })}
            </div>
          </div>
        </div>
        <div className="flex items-end justify-between gap-2">
          <div>
            <div className="font-mono text-2xl font-semibold">{money.amount(card.netWorth)}</div>
            <div className={mergeClasses('font-mono text-xs', color)}>
              {money.signedPnl(card.pnl)} ({fixedText(card.pnlPct, 1)}%)
            </div>
          </div>
          <MiniSparkline
            data={values}
            width={88}
            height={30}
            positive={values.length < 2 || lastItem(values) >= firstItem(values)}
          />
        </div>
        <div className="text-muted-foreground flex justify-between text-xs">
          <span>
            {t('assets.sheet.xirr')} {formatXirr(card.xirr)}
          </span>
          <span>
            {t('assets.overview.share')} {card.allocationPct.toFixed(0)}%
          </span>
        </div>
        <div className="bg-fill h-1 overflow-hidden rounded-full">
          <div
            className="bg-primary h-full rounded-full"
            style={{ width: `${Math.min(100, Math.max(2, card.allocationPct))}%` }}
          />
        </div>
      </div>
      <HoverActions className="top-3 right-3">
        <HoverAction testId="card-add-asset" icon={Plus} label={t('assets.addAsset')} onPress={addAsset} />
        <HoverAction
          testId="card-edit"
          icon={Pencil}
          label={t('assets.institution.editTooltip')}
          onPress={() => assetDialogStore.getState().openEditInstitution(editableInstitution(inst))}
        />
        <DeleteAction
          testId="card-delete"
          label={t('assets.institution.deleteTooltip')}
          title={t('assets.institution.deleteTitle', '删除机构')}
          description={t('assets.institution.deleteConfirm')}
          onConfirm={() => void actions.removeInstitution(inst.id)}
        />
      </HoverActions>
    </div>
  );
});
