import { describe, expect, it, vi } from 'vitest';

import { type PageName, pageForPath, pageModules, preloadScreensWhenIdle } from './pageModules';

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

describe('preloadScreensWhenIdle', () => {
  type Loader = ReturnType<typeof vi.fn<() => Promise<unknown>>>;
  // Every screen's loader as a mock; `failing` reject, the rest resolve.
  function loaders(failing: PageName[] = []) {
    const names = Object.keys(pageModules) as PageName[];
    return Object.fromEntries(
      names.map((name) => [
        name,
        vi.fn<() => Promise<unknown>>(() =>
          failing.includes(name) ? Promise.reject(new Error(name)) : Promise.resolve(name),
        ),
      ]),
    ) as Record<PageName, Loader>;
  }
  const called = (mocks: Record<PageName, Loader>) =>
    (Object.keys(mocks) as PageName[]).filter((name) => mocks[name].mock.calls.length > 0);

  it('loads one screen per idle period, the next only after the one before has arrived, past failures', async () => {
    const mocks = loaders(['snapshots']);
    const idle: (() => void)[] = [];
    preloadScreensWhenIdle(mocks, (task) => idle.push(task));
    // Nothing loads before the page is idle.
    expect(called(mocks)).toEqual([]);
    const seen: PageName[][] = [];
    while (idle.length > 0) {
      expect(idle).toHaveLength(1);
      idle.shift()!();
      seen.push(called(mocks));
      // The next period is asked for only once the load has settled.
      expect(idle).toHaveLength(0);
      await vi.waitFor(() => expect(idle.length > 0 || seen.length === 8).toBe(true));
    }
    expect(seen.map((names) => names.length)).toEqual([1, 2, 3, 4, 5, 6, 7, 8]);
    expect(called(mocks).sort()).toEqual(
      ['assetDetail', 'assets', 'dashboard', 'help', 'institution', 'settings', 'snapshots', 'tools'].sort(),
    );
    for (const name of called(mocks)) expect(mocks[name]).toHaveBeenCalledTimes(1);
    expect(mocks.notFound).not.toHaveBeenCalled();
  });
});
