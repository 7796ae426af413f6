// Wealth at a glance: greeting, net-worth hero, the two distributions, the top movers and the
// milestones, all following the global filters.
import { Building2, Loader2, Search, TriangleAlert } from 'lucide-react';
import { motion } from 'motion/react';
import { type ReactNode, useDeferredValue, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';

import { EMPTY_TREE, useAssetTree } from '../../api/assetTreeQueries';
import { enableSandboxMode } from '../../api/commandApi';
import { useLifeEvents, useWealthTimeline } from '../../api/timelineQueries';
import { buttonClass, outlineButtonClass } from '../../components/assets/ModalDialog';
import { EmptyState } from '../../components/EmptyState';
import { MilestonesCard } from '../../components/lifeEvents/MilestonesCard';
import { appSessionStore } from '../../stores/appSessionStore';
import { filterStore } from '../../stores/filterStore';
import { lockStore } from '../../stores/lockStore';
import { summarizeNetWorth } from '../../stores/netWorth';
import { applyDashboardFilters, greetingKey, indexCategoryNames } from './dashboardFigures';
import { LiquidityDistributionCard } from './LiquidityDistributionCard';
import { NetWorthHero } from './NetWorthHero';
import { RiskDistributionCard } from './RiskDistributionCard';
import { TopMoversCard } from './TopMoversCard';
import { useDashboardSnapshots } from './useDashboardData';

const SPRING = { type: 'spring', stiffness: 260, damping: 30, mass: 0.9 } as const;

// Beneath the page-load lock a section stands at once: nobody would see it come in.
function Section({ index, children }: { index: number; children: ReactNode }) {
  const shown = lockStore((state) => state.hasUnlocked);
  return (
    <motion.div
      initial={shown && { opacity: 0, y: 16 }}
      animate={{ opacity: 1, y: 0 }}
      transition={{ ...SPRING, delay: 0.05 + index * 0.04 }}
    >
      {children}
    </motion.div>
  );
}

function DashboardSkeleton() {
  return (
    <div aria-label="loading" data-testid="dashboard-skeleton" className="flex flex-col gap-5">
      <div className="bg-fill h-[460px] animate-pulse rounded-3xl" />
      <div className="grid grid-cols-1 gap-5 md:grid-cols-2 xl:grid-cols-3">
        {[0, 1, 2].map((index) => (
          <div key={index} className="bg-fill h-48 animate-pulse rounded-2xl" />
        ))}
      </div>
      <div className="bg-fill h-[560px] animate-pulse rounded-2xl" />
      <div className="bg-fill h-64 animate-pulse rounded-2xl" />
    </div>
  );
}

function LoadFailed({ onRetry }: { onRetry: () => void }) {
  const { t } = useTranslation();
  return (
    <div className="flex items-center gap-2">
      <TriangleAlert className="text-warning size-4" />
      <span>{t('dashboard.loadFailed', '数据加载失败')}</span>
      <button type="button" className={`${outlineButtonClass} px-3 py-1 text-xs`} onClick={onRetry}>
        {t('common.retry', '重试')}
      </button>
    </div>
  );
}

export function DashboardPage() {
  const { t, i18n } = useTranslation();
  const navigate = useNavigate();
  const tree = useAssetTree();
  const { snapshots, failed, retry } = useDashboardSnapshots();
  const { institutions, categories, assets: assetLists } = tree.data ?? EMPTY_TREE;
  const treeError = tree.error ? String(tree.error) : null;
  const searchQuery = filterStore((state) => state.searchQuery);
  const filterNature = filterStore((state) => state.filterNature);
  const filterRisk = filterStore((state) => state.filterRisk);
  const filterLiquidity = filterStore((state) => state.filterLiquidity);
  const [trying, setTrying] = useState(false);

  const names = useMemo(() => indexCategoryNames(institutions, categories), [institutions, categories]);
  const filtered = useMemo(
    () =>
      applyDashboardFilters(Object.values(assetLists).flat(), names, {
        searchQuery,
        filterNature,
        filterRisk,
        filterLiquidity,
      }),
    [assetLists, names, searchQuery, filterNature, filterRisk, filterLiquidity],
  );
  const totals = useMemo(
    () => summarizeNetWorth(filtered.activeAssets, institutions),
    [filtered.activeAssets, institutions],
  );
  const timelineIds = useDeferredValue(filtered.timelineAssetIds);
  const timeline = useWealthTimeline(timelineIds);
  const lifeEvents = useLifeEvents();

  if (tree.isPending || (tree.isFetching && institutions.length === 0 && filtered.activeAssets.length === 0))
    return <DashboardSkeleton />;

  const trySandbox = async () => {
    setTrying(true);
    try {
      await enableSandboxMode(i18n.language);
      appSessionStore.getState().setSandboxMode(true);
      window.location.reload();
    } catch (error) {
      console.error('Failed to enable sandbox mode:', error);
      setTrying(false);
    }
  };

  const nothingPasses = filtered.timelineAssetIds.length === 0;
  // Sections come in one after another, in the order they are drawn.
  let drawn = 0;
  const nextIndex = () => drawn++;
  return (
    <div data-testid="dashboard" className="flex flex-col gap-5">
      <h1 className="sr-only">{t('dashboard.title')}</h1>
      <h2 data-testid="greeting" className="text-title1">
        {t('dashboard.greeting', { greeting: t(greetingKey(new Date().getHours())), name: t('dashboard.defaultName') })}
      </h2>
      {treeError && (
        <div data-testid="dashboard-error" className="bg-warning/10 rounded-2xl border px-4 py-3 text-sm">
          <LoadFailed onRetry={() => window.location.reload()} />
        </div>
      )}
      <Section index={nextIndex()}>
        <NetWorthHero
          timeline={timeline.data ?? []}
          events={lifeEvents.data ?? []}
          netWorth={totals.netWorth}
          totalAssets={totals.totalAssets}
          totalLiabilities={totals.totalLiabilities}
          loading={timeline.isPending || lifeEvents.isPending}
        />
      </Section>
      {!nothingPasses && (
        <Section index={nextIndex()}>
          <div className="grid grid-cols-1 gap-5 md:grid-cols-2">
            <RiskDistributionCard assets={filtered.activeAssets} />
            <LiquidityDistributionCard assets={filtered.activeAssets} />
          </div>
        </Section>
      )}
      {nothingPasses ? (
        <Section index={nextIndex()}>
          {filtered.hasActiveFilters ? (
            <EmptyState
              icon={Search}
              title={t('assets.searchNoResults', '未找到匹配的资产/机构')}
              description={t('dashboard.clearFilterHint', '尝试调整或清除筛选条件')}
              action={
                <button
                  type="button"
                  className={buttonClass}
                  onClick={() => filterStore.getState().resetFiltersAndSearch()}
                >
                  {t('common.reset', '重置')}
                </button>
              }
            />
          ) : (
            <EmptyState
              icon={Building2}
              title={t('assets.emptyInstitutions')}
              description={t('dashboard.emptyHint')}
              action={
                <>
                  <button type="button" className={buttonClass} onClick={() => void navigate('/assets?new=1')}>
                    {t('assets.addAsset', '添加资产')}
                  </button>
                  <button
                    type="button"
                    data-testid="try-sandbox"
                    className={outlineButtonClass}
                    disabled={trying}
                    onClick={() => void trySandbox()}
                  >
                    {trying && <Loader2 className="size-4 animate-spin" />}
                    {t('dashboard.trySandbox', 'Try Sandbox')}
                  </button>
                </>
              }
            />
          )}
        </Section>
      ) : (
        <>
          <Section index={nextIndex()}>
            {failed ? (
              <div
                data-testid="movers-failed"
                className="bg-background-elevated flex h-64 items-center justify-center rounded-2xl border text-sm"
              >
                <LoadFailed onRetry={retry} />
              </div>
            ) : (
              <TopMoversCard assets={filtered.filteredAssets} snapshots={snapshots} />
            )}
          </Section>
          <Section index={nextIndex()}>
            <MilestonesCard />
          </Section>
        </>
      )}
    </div>
  );
}
