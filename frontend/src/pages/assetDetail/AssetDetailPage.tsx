// One asset: what it earned, a form for a new valuation and its valuation history.
import { ArrowLeft } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate, useParams } from 'react-router';

import { useAsset, useInvalidateAsset } from '../../api/assetQueries';
import { usePortfolioOverview } from '../../api/portfolioQueries';
import { useKeepInPlace } from '../../hooks/useKeepInPlace';
import { AssetPerformanceCard } from './AssetPerformanceCard';
import { SnapshotForm } from './SnapshotForm';
import { SnapshotHistoryList } from './SnapshotHistoryList';

export function AssetDetailPage() {
  const { id = '' } = useParams();
  const { t } = useTranslation();
  const navigate = useNavigate();
  const asset = useAsset(id);
  const invalidateAsset = useInvalidateAsset();
  const overview = usePortfolioOverview();
  const cardRef = useRef<HTMLDivElement>(null);
  const formRef = useRef<HTMLDivElement>(null);
  // the trend chart appears above the form after its second valuation
  useKeepInPlace(formRef, cardRef, asset !== null && asset !== 'missing');

  useEffect(() => {
    document.getElementById('main-scroll-container')?.scrollTo({ top: 0 });
  }, [id]);
  useEffect(() => {
    if (asset === 'missing') void navigate('/assets');
  }, [asset, navigate]);

  if (asset === null || asset === 'missing')
    return <div className="text-muted-foreground p-6">{t('common.loading')}</div>;

  const back = () => {
    const holding = overview.data?.holdings.find((entry) => entry.id === asset.id);
    void navigate(holding ? `/assets/institutions/${holding.institutionId}` : '/assets');
  };
  return (
    <div data-testid="asset-detail" className="flex flex-col gap-6">
      <header className="flex flex-col gap-2">
        <button
          type="button"
          className="text-muted-foreground hover:text-foreground inline-flex w-fit items-center gap-1 text-sm"
          onClick={back}
        >
          <ArrowLeft className="size-4" />
          {t('common.back')}
        </button>
        <div className="flex items-center gap-3">
          <h1 className="text-title1 truncate">{asset.name}</h1>
          <span className="bg-fill rounded-full px-2 py-0.5 font-mono text-xs">{asset.currency}</span>
        </div>
      </header>
      <div ref={cardRef}>
        <AssetPerformanceCard asset={asset} />
      </div>
      <div ref={formRef}>
        <SnapshotForm key={asset.id} asset={asset} onSuccess={() => void invalidateAsset(asset.id)} />
      </div>
      <SnapshotHistoryList assetId={asset.id} />
    </div>
  );
}
