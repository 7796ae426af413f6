// The active assets by liquidity.
import { useTranslation } from 'react-i18next';

import type { Asset } from '../../api/types';
import { donutSegments } from './dashboardFigures';
import { DistributionDonutCard } from './DistributionDonutCard';

export function LiquidityDistributionCard({ assets }: { assets: Asset[] }) {
  const { t } = useTranslation();
  return (
    <DistributionDonutCard
      testId="liquidity-distribution"
      title={t('dashboard.liquidityDistribution')}
      segments={donutSegments(assets, 'liquidity')}
      drillUrl={(segment) => `/assets?liquidity=${segment.key}`}
    />
  );
}
