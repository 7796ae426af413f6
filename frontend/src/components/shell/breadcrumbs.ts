// The top bar's title for a path: a screen title, an institution's or an asset's breadcrumb (looked
// up in the portfolio overview, which may not be loaded), or the product name.
import type { TFunction } from 'i18next';

import type { PortfolioOverview } from '../../api/types';
import { routeTitleKeys } from './navigation';

export interface Crumb {
  label: string;
  href?: string;
}

type Overview = Pick<PortfolioOverview, 'institutions' | 'holdings'> | undefined;

function segmentAfter(path: string, prefix: string): string | null {
  if (!path.startsWith(prefix)) return null;
  const [segment = ''] = path.slice(prefix.length).split('/');
  return segment === '' ? null : segment;
}

export function breadcrumbItems(path: string, overview: Overview, t: TFunction): Crumb[] {
  const titleKey = routeTitleKeys[path];
  if (titleKey) return [{ label: t(titleKey) }];
  const assets: Crumb = { label: t('nav.assets'), href: '/assets' };
  const institutionName = (id: string) => overview?.institutions.find((card) => card.id === id)?.name;

  const institutionId = segmentAfter(path, '/assets/institutions/');
  if (institutionId !== null) {
    return [assets, { label: institutionName(institutionId) ?? t('shell.topbar.institutionDetail') }];
  }
  const assetId = segmentAfter(path, '/assets/');
  if (assetId !== null) {
    const holding = overview?.holdings.find((entry) => entry.id === assetId);
    const institution: Crumb = holding
      ? {
          label: institutionName(holding.institutionId) ?? t('shell.topbar.institutionDetail'),
          href: `/assets/institutions/${holding.institutionId}`,
        }
      : { label: t('shell.topbar.institutionDetail') };
    return [assets, institution, { label: holding?.name ?? t('shell.topbar.assetDetail') }];
  }
  return [{ label: t('common.appName') }];
}
