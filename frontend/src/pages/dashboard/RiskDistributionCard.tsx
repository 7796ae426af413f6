// The active assets by risk; a warning joins the title when high risk holds more than 60% of the value.
import { TriangleAlert } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import type { Asset } from '../../api/types';
import { donutSegments, highRiskAlert } from './dashboardFigures';
import { DistributionDonutCard } from './DistributionDonutCard';

export function RiskDistributionCard({ assets }: { assets: Asset[] }) {
  const { t } = useTranslation();
  const segments = donutSegments(assets, 'risk');
  const alert = highRiskAlert(segments) && (
    <span
      data-testid="high-risk-alert"
      className="tinted-label [--label-color:var(--color-warning)] inline-flex items-center gap-1 rounded-full px-2.5 py-1 text-xs font-medium"
    >
      <TriangleAlert className="size-3.5" />
      {t('dashboard.highRiskAlert')}
    </span>
  );
  return (
    <DistributionDonutCard
      testId="risk-distribution"
      title={t('dashboard.riskDistribution')}
      segments={segments}
      drillUrl={(segment) => `/assets?risk=${segment.key}`}
      alert={alert}
    />
  );
}
