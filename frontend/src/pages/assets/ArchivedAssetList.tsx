// The archived assets, ordered by institution, category and name.
import { Archive } from 'lucide-react';
import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';

import { EmptyState } from '../../components/EmptyState';
import { AssetListRow } from './AssetListRow';
import type { HoldingItem } from './holdings';

const collator = new Intl.Collator();

export function ArchivedAssetList({ assets }: { assets: HoldingItem[] }) {
  const { t } = useTranslation();
  const ordered = useMemo(
    () =>
      [...assets].sort(
        (a, b) =>
          collator.compare(a.instName, b.instName) ||
          collator.compare(a.catName, b.catName) ||
          collator.compare(a.name, b.name),
      ),
    [assets],
  );
  if (ordered.length === 0) return <EmptyState icon={Archive} title={t('assets.archivedEmpty')} />;
  return (
    <div data-testid="archived-list" className="bg-background-elevated flex flex-col rounded-2xl border p-1">
      {ordered.map((item) => (
        <AssetListRow key={item.id} holding={item} showInstitution />
      ))}
    </div>
  );
}
