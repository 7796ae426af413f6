// The assets page's sticky bar: search, scope, view, density, batch mode, add; then the filter chips.
import { Archive, LayoutGrid, Rows3, Rows4, SquareCheck, Table2, Wallet, X } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';

import { HintTooltip } from '../../components/shell/HintTooltip';
import { mergeClasses } from '../../lib/mergeClasses';
import { assetsViewStore } from '../../stores/assetsViewStore';
import { ALL_LIQUIDITIES, ALL_NATURES, ALL_RISKS, filterStore } from '../../stores/filterStore';
import { riskLabelKey } from './Badges';
import { LIQUIDITY_STYLES } from './display';

interface AssetsToolbarProps {
  filteredCount: number;
  totalCount: number;
  archivedCount: number;
}

interface Chip {
  key: string;
  label: string;
  remove: () => void;
}

function useChips(activeScope: boolean): Chip[] {
  const { t } = useTranslation();
  const filters = filterStore();
  const chips: Chip[] = [];
  const search = filters.searchQuery.trim();
  if (search) chips.push({ key: 'search', label: search, remove: () => filters.setSearchQuery('') });
  if (!activeScope) return chips;
  for (const risk of ALL_RISKS)
    if (!filters.filterRisk.includes(risk))
      chips.push({
        key: `risk-${risk}`,
        label: `${t('assets.form.risk')}:${t(riskLabelKey(risk))}`,
        remove: () => filters.toggleRisk(risk),
      });
  for (const liquidity of ALL_LIQUIDITIES)
    if (!filters.filterLiquidity.includes(liquidity))
      chips.push({
        key: `liquidity-${liquidity}`,
        label: `${t('assets.form.liquidity')}:${t(LIQUIDITY_STYLES[liquidity].longKey)}`,
        remove: () => filters.toggleLiquidity(liquidity),
      });
  for (const nature of ALL_NATURES)
    if (!filters.filterNature.includes(nature))
      chips.push({
        key: `nature-${nature}`,
        label: t(nature === 'asset' ? 'assets.form.natureAsset' : 'assets.form.natureLiability'),
        remove: () => filters.toggleNature(nature),
      });
  return chips;
}

const segment = (on: boolean) =>
  mergeClasses(
    'flex items-center gap-1.5 rounded-md px-2.5 py-1 text-xs font-medium',
    on ? 'bg-background shadow-sm' : 'text-muted-foreground',
  );

export function AssetsToolbar({ filteredCount, totalCount, archivedCount }: AssetsToolbarProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const view = assetsViewStore();
  const searchQuery = filterStore((state) => state.searchQuery);
  const activeScope = view.assetScope === 'active';
  const chips = useChips(activeScope);

  return (
    // Sticks at the scrolling area's top edge (-top-6 takes back its top padding); at rest it keeps
    // its place in the flow, so it never lies over the summary below.
    <div data-testid="assets-toolbar" className="bg-background/80 sticky -top-6 z-20 -mx-1 px-1 py-2 backdrop-blur-md">
      <div className="flex flex-wrap items-center gap-2">
        <div className="relative min-w-40 flex-1 sm:max-w-xs">
          <input
            data-testid="asset-search"
            className="bg-muted/60 focus-visible:ring-primary/40 w-full rounded-lg px-3 py-1.5 pr-8 text-sm outline-none focus-visible:ring-2"
            placeholder={t('assets.searchPlaceholder')}
            value={searchQuery}
            onChange={(event) => filterStore.getState().setSearchQuery(event.target.value)}
          />
          {searchQuery && (
            <button
              type="button"
              aria-label={t('common.clear')}
              className="text-muted-foreground absolute top-1/2 right-2 -translate-y-1/2"
              onClick={() => filterStore.getState().setSearchQuery('')}
            >
              <X className="size-3.5" />
            </button>
          )}
        </div>
        <div data-testid="asset-scope-switch" className="bg-muted flex rounded-lg p-0.5">
          <button
            type="button"
            data-testid="scope-active"
            aria-pressed={activeScope}
            className={segment(activeScope)}
            onClick={() => view.setAssetScope('active')}
          >
            <Wallet className="size-3.5" />
            {t('assets.scope.active')}
          </button>
          <button
            type="button"
            data-testid="scope-archived"
            aria-pressed={!activeScope}
            className={segment(!activeScope)}
            onClick={() => view.setAssetScope('archived')}
          >
            <Archive className="size-3.5" />
            {t('assets.scope.archived')}
            <span className="bg-fill rounded-full px-1.5 text-[10px]">{archivedCount}</span>
          </button>
        </div>
        {activeScope && (
          <>
            <div className="bg-muted flex rounded-lg p-0.5">
              <button
                type="button"
                data-testid="view-group"
                aria-pressed={view.viewMode === 'group'}
                className={segment(view.viewMode === 'group')}
                onClick={() => view.setViewMode('group')}
              >
                <LayoutGrid className="size-3.5" />
                {t('assets.view.overview', '机构总览')}
              </button>
              <button
                type="button"
                data-testid="view-table"
                aria-pressed={view.viewMode === 'table'}
                className={segment(view.viewMode === 'table')}
                onClick={() => view.setViewMode('table')}
              >
                <Table2 className="size-3.5" />
                {t('assets.view.table')}
              </button>
            </div>
            <HintTooltip
              label={view.density === 'comfortable' ? t('dashboard.densityCompact') : t('dashboard.densityComfortable')}
            >
              <button
                type="button"
                data-testid="density-toggle"
                aria-label={
                  view.density === 'comfortable' ? t('dashboard.densityCompact') : t('dashboard.densityComfortable')
                }
                className="hover:bg-muted rounded-lg border p-1.5"
                onClick={() => view.setDensity(view.density === 'comfortable' ? 'compact' : 'comfortable')}
              >
                {view.density === 'comfortable' ? <Rows4 className="size-4" /> : <Rows3 className="size-4" />}
              </button>
            </HintTooltip>
          </>
        )}
        <button
          type="button"
          data-testid="batch-toggle"
          aria-pressed={view.batchMode}
          className={mergeClasses(
            'flex items-center gap-1.5 rounded-lg border px-2.5 py-1.5 text-xs font-medium',
            view.batchMode && 'bg-primary text-primary-foreground border-primary',
          )}
          onClick={() => view.setBatchMode(!view.batchMode)}
        >
          <SquareCheck className="size-3.5" />
          {t('assets.batch.manage')}
        </button>
        {activeScope && (
          <button
            type="button"
            data-testid="toolbar-add-asset"
            className="bg-primary text-primary-foreground ml-auto rounded-lg px-3 py-1.5 text-xs font-medium"
            onClick={() => void navigate('/assets?new=1')}
          >
            {t('assets.addAsset')}
          </button>
        )}
      </div>
      {chips.length > 0 && (
        <div className="mt-2 flex items-center gap-2 overflow-x-auto text-xs">
          {chips.map((chip) => (
            <span
              key={chip.key}
              data-testid="filter-chip"
              className="bg-muted flex shrink-0 items-center gap-1 rounded-full py-0.5 pr-1 pl-2.5"
            >
              {chip.label}
              <button
                type="button"
                aria-label="Clear"
                className="hover:bg-fill rounded-full p-0.5"
                onClick={chip.remove}
              >
                <X className="size-3" />
              </button>
            </span>
          ))}
          <button
            type="button"
            className="text-primary shrink-0"
            onClick={() => filterStore.getState().resetFiltersAndSearch()}
          >
            {t('common.reset')}
          </button>
          <span data-testid="filter-count" className="text-muted-foreground ml-auto shrink-0 font-mono">
            {filteredCount} / {totalCount}
          </span>
        </div>
      )}
    </div>
  );
}
