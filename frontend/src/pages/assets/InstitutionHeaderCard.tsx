// The institution page's head: the institution's own figures, unaffected by filters, and its buttons.
import { FolderPlus, Pencil, Plus, SquareCheck, X } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import type { InstitutionCard } from '../../api/types';
import { buttonClass, outlineButtonClass } from '../../components/assets/ModalDialog';
import { MiniSparkline } from '../../components/MiniSparkline';
import { firstItem, lastItem } from '../../lib/listItems';
import { mergeClasses } from '../../lib/mergeClasses';
import { pnlColors } from '../../lib/pnlColors';
import { assetDialogStore } from '../../stores/assetDialogStore';
import { assetsViewStore } from '../../stores/assetsViewStore';
import { filterStore } from '../../stores/filterStore';
import { formatXirr } from './display';
import { editableInstitution, sparklineValues } from './institutionCard';
import { institutionTypeIcon, institutionTypeKey } from './institutionTypes';
import { useMoney } from './useMoney';

export function InstitutionHeaderCard({
  card,
  firstCategoryId,
  matched,
  total,
  filtered,
}: {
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
            {t(institutionTypeKey(card.institutionType))} ·{' '}
            {t('assets.overview.assetCount', { count: card.assetCount })}
          </div>
        </div>
        <button
          type="button"
          className={outlineButtonClass}
          onClick={() => assetDialogStore.getState().openEditInstitution(editableInstitution(card))}
        >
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
        <MiniSparkline
          data={values}
          width={72}
          height={22}
          positive={values.length < 2 || lastItem(values) >= firstItem(values)}
        />
      </div>
      <div className="mt-4 flex items-center gap-2">
        <button
          type="button"
          data-testid="institution-add-asset"
          className={buttonClass}
          onClick={() => assetDialogStore.getState().openAddAsset(firstCategoryId)}
        >
          <Plus className="size-4" />
          {t('assets.addAsset')}
        </button>
        <button
          type="button"
          data-testid="institution-add-category"
          className={outlineButtonClass}
          onClick={() => assetDialogStore.getState().openAddCategory(card.id)}
        >
          <FolderPlus className="size-4" />
          <span className="hidden sm:inline">{t('assets.addCategory')}</span>
        </button>
        <button
          type="button"
          data-testid="institution-batch-toggle"
          aria-pressed={batchMode}
          className={mergeClasses(
            outlineButtonClass,
            'ml-auto',
            batchMode && 'bg-primary text-primary-foreground border-primary',
          )}
          onClick={() => assetsViewStore.getState().setBatchMode(!batchMode)}
        >
          <SquareCheck className="size-4" />
          {t('assets.batch.manage')}
        </button>
      </div>
      {filtered && (
        <div className="bg-muted mt-3 flex items-center justify-between rounded-full px-3 py-1 text-xs">
          <span>{t('assets.sheet.filteredCount', { matched, total })}</span>
          <button
            type="button"
            data-testid="institution-clear-filters"
            className="flex items-center gap-1"
            onClick={() => filterStore.getState().resetFiltersAndSearch()}
          >
            <X className="size-3" />
            {t('assets.sheet.clearFilters', '清除筛选')}
          </button>
        </div>
      )}
    </section>
  );
}
