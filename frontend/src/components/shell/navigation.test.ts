import { describe, expect, it } from 'vitest';

import { isActivePath, navigationItems } from './navigation';

const activeOn = (path: string) =>
  navigationItems.filter((item) => isActivePath(item.path, path)).map((item) => item.id);

describe('active navigation item', () => {
  it.each([
    ['/', ['dashboard']],
    ['/assets', ['assets']],
    ['/assets/5f0c', ['assets']],
    ['/assets/institutions/i1', ['assets']],
    ['/assetsx', []],
    ['/settings', ['settings']],
    ['/nowhere', []],
  ])('%s', (path, active) => {
    expect(activeOn(path)).toEqual(active);
  });
});
