import type { TFunction } from 'i18next';
import { describe, expect, it } from 'vitest';

import type { PortfolioOverview } from '../../api/types';
import { breadcrumbItems } from './breadcrumbs';

const t = ((key: string) => `<${key}>`) as unknown as TFunction;

const overview = {
  institutions: [{ id: 'i1', name: 'Harbour Bank' }],
  holdings: [
    { id: 'a1', name: 'Savings', institutionId: 'i1' },
    { id: 'a2', name: 'Orphan', institutionId: 'gone' },
  ],
} as unknown as PortfolioOverview;

const assets = { label: '<nav.assets>', href: '/assets' };

describe('top bar title', () => {
  it.each([
    ['/', overview, [{ label: '<nav.dashboard>' }]],
    ['/help', overview, [{ label: '<common.appName>' }]],
    ['/no/such/page', undefined, [{ label: '<common.appName>' }]],
    ['/assets/institutions/i1', overview, [assets, { label: 'Harbour Bank' }]],
    ['/assets/institutions/i9', overview, [assets, { label: '<shell.topbar.institutionDetail>' }]],
    [
      '/assets/a1',
      overview,
      [assets, { label: 'Harbour Bank', href: '/assets/institutions/i1' }, { label: 'Savings' }],
    ],
    [
      '/assets/a2',
      overview,
      [assets, { label: '<shell.topbar.institutionDetail>', href: '/assets/institutions/gone' }, { label: 'Orphan' }],
    ],
    [
      '/assets/zz',
      overview,
      [assets, { label: '<shell.topbar.institutionDetail>' }, { label: '<shell.topbar.assetDetail>' }],
    ],
    [
      '/assets/a1',
      undefined,
      [assets, { label: '<shell.topbar.institutionDetail>' }, { label: '<shell.topbar.assetDetail>' }],
    ],
  ])('%s', (path, known, crumbs) => {
    expect(breadcrumbItems(path, known, t)).toEqual(crumbs);
  });
});
