// The assets screen: toolbar, summary, institution tiles or the table, the archived list, the batch bar.
import { Building2, Search } from 'lucide-react';
import { AnimatePresence, motion } from 'motion/react';
import { useEffect, useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate, useSearchParams } from 'react-router';

import { usePortfolioOverview } from '../../api/portfolioQueries';
import { AssetDialogs } from '../../components/assets/AssetDialogs';
import { buttonClass, outlineButtonClass } from '../../components/assets/ModalDialog';
import { EmptyState } from '../../components/EmptyState';
import { useMediaQuery } from '../../hooks/useMediaQuery';
import { assetDialogStore } from '../../stores/assetDialogStore';
import { assetsViewStore } from '../../stores/assetsViewStore';
import { filterStore } from '../../stores/filterStore';
import { lockStore } from '../../stores/lockStore';
import { readAddressParameters, withoutAddressParameters } from './addressParameters';
import { ArchivedAssetList } from './ArchivedAssetList';
import { AssetsSummaryStrip } from './AssetsSummaryStrip';
import { AssetsToolbar } from './AssetsToolbar';
import { AssetTable } from './AssetTable';
import { BatchActionBar } from './BatchActionBar';
import { useHoldingItems } from './useHoldingItems';
import { buildInstitutionTiles, summarizeHoldings } from './holdings';
import { InstitutionGrid } from './InstitutionGrid';

// Applies the address's parameters in one store update, then drops them by replacing the entry.
// They wait for the lock to be passed: a dialog opened beneath the lock screen would hide it.
function useAddressParameters() {
  const [params, setParams] = useSearchParams();
  const locked = lockStore((state) => state.isLocked);
  useEffect(() => {
    if (locked) return;
    const request = readAddressParameters(params);
    if (!request) return;
    if (Object.keys(request.filters).length > 0) filterStore.setState(request.filters);
    if (request.openNewAsset) assetDialogStore.getState().openAddAsset(null);
    setParams(withoutAddressParameters(params), { replace: true });
  }, [locked, params, setParams]);
}

function NoResults() {
  const { t } = useTranslation();
  return (
    <EmptyState
      icon={Search}
      title={t('assets.searchNoResults')}
      action={
        <button
          type="button"
          className={outlineButtonClass}
          onClick={() => filterStore.getState().resetFiltersAndSearch()}
        >
          {t('common.reset')}
        </button>
      }
    />
  );
}

function Placeholders() {
  return (
    <div data-testid="assets-loading" className="flex flex-col gap-5">
      <div className="bg-muted h-28 animate-pulse rounded-2xl" />
      <div className="grid grid-cols-1 gap-4 md:grid-cols-2 2xl:grid-cols-3">
        {[0, 1, 2].map((index) => (
          <div key={index} className="bg-muted h-44 animate-pulse rounded-2xl" />
        ))}
      </div>
    </div>
  );
}

export function AssetsPage() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  useAddressParameters();
  const { data: overview } = usePortfolioOverview();
  const viewMode = assetsViewStore((state) => state.viewMode);
  const scope = assetsViewStore((state) => state.assetScope);
  const narrow = !useMediaQuery('(min-width: 768px)');
  const { active, archived, shown, shownArchived, filtered } = useHoldingItems(overview);

  // A narrow window never shows the table, and remembers the tiles.
  useEffect(() => {
    if (narrow && viewMode === 'table') assetsViewStore.getState().setViewMode('group');
  }, [narrow, viewMode]);

  const totals = useMemo(() => summarizeHoldings(shown), [shown]);
  const tiles = useMemo(() => buildInstitutionTiles(overview?.institutions ?? [], shown), [overview, shown]);
  const activeScope = scope === 'active';
  const visible = activeScope ? shown : shownArchived;
  const search = filterStore((state) => state.searchQuery);

  let body: React.ReactNode;
  let bodyKey: string;
  if (!overview) {
    body = <Placeholders />;
    bodyKey = 'loading';
  } else if (overview.institutions.length === 0) {
    bodyKey = 'empty';
    body = (
      <EmptyState
        icon={Building2}
        title={t('assets.emptyInstitutions')}
        action={
          <button
            type="button"
            className={buttonClass}
            onClick={() => assetDialogStore.getState().openAddInstitution()}
          >
            {t('assets.addInstitution')}
          </button>
        }
      />
    );
  } else if (!activeScope) {
    bodyKey = `archived-${search.trim() !== '' && shownArchived.length === 0}`;
    body =
      search.trim() !== '' && shownArchived.length === 0 ? <NoResults /> : <ArchivedAssetList assets={shownArchived} />;
  } else if (viewMode === 'table' && !narrow) {
    bodyKey = `table-${filtered}`;
    body = <AssetTable assets={shown} />;
  } else if (filtered && shown.length === 0) {
    bodyKey = 'none';
    body = <NoResults />;
  } else {
    bodyKey = `group-${filtered}`;
    body = (
      <InstitutionGrid
        cards={tiles}
        filtered={filtered}
        onOpenInstitution={(id) => void navigate(`/assets/institutions/${id}`)}
      />
    );
  }

  return (
    <div data-testid="assets-page" className="mx-auto flex max-w-7xl flex-col gap-3 px-4 pb-8 sm:px-6">
      <h1 className="sr-only">{t('nav.assets')}</h1>
      <AssetsToolbar
        filteredCount={visible.length}
        totalCount={activeScope ? active.length : archived.length}
        archivedCount={archived.length}
      />
      {overview && overview.institutions.length > 0 && activeScope && (
        <AssetsSummaryStrip
          totals={totals}
          holdings={shown}
          onSelectLiquidity={(liquidity) => filterStore.setState({ filterLiquidity: [liquidity] })}
        />
      )}
      <AnimatePresence mode="wait">
        <motion.div
          key={bodyKey}
          className="mt-2"
          initial={{ opacity: 0 }}
          animate={{ opacity: 1 }}
          exit={{ opacity: 0 }}
          transition={{ duration: 0.2 }}
        >
          {body}
        </motion.div>
      </AnimatePresence>
      <BatchActionBar />
      <AssetDialogs />
    </div>
  );
}
