import { describe, expect, it } from 'vitest';

import { pageForPath } from './pageModules';

describe('pageForPath', () => {
  it.each([
    ['/', 'dashboard'],
    ['/assets', 'assets'],
    ['/assets/', 'assets'],
    ['/assets/institutions/inst-1', 'institution'],
    ['/assets/institutions', 'assetDetail'],
    ['/assets/a-1', 'assetDetail'],
    ['/assets/a-1/more', 'notFound'],
    ['/snapshots', 'snapshots'],
    ['/tools', 'tools'],
    ['/help', 'help'],
    ['/settings', 'settings'],
    ['/settings/extra', 'notFound'],
    ['/nowhere', 'notFound'],
  ])('%s opens %s, as the router does', (path, page) => {
    expect(pageForPath(path)).toBe(page);
  });
});
