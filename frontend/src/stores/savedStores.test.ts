// Saved stores read their keys once, when their module loads: each case sets the storage, then
// loads a fresh copy of the store.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const saved = (state: unknown, version = 0) => JSON.stringify({ state, version });

async function loadFilterStore() {
  vi.resetModules();
  return (await import('./filterStore')).filterStore;
}

async function loadAppSessionStore() {
  vi.resetModules();
  return (await import('./appSessionStore')).appSessionStore;
}

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe('filterStore loading', () => {
  const FULL = {
    filterNature: ['asset', 'liability'],
    filterRisk: ['low', 'medium', 'high'],
    filterLiquidity: ['very_high', 'high', 'medium', 'low'],
  };

  const cases: [string, string | null, Partial<typeof FULL> & { assetSortOrder?: string }][] = [
    ['nothing stored', null, FULL],
    [
      'a kept list, an empty list and a missing list',
      saved({ filterNature: ['asset'], filterRisk: [], assetSortOrder: 'value-desc' }),
      { ...FULL, filterNature: ['asset'], assetSortOrder: 'value-desc' },
    ],
    ['a list that is not a list', saved({ filterRisk: 'high' }), FULL],
    ['a list of unknown values only', saved({ filterLiquidity: ['fluid'] }), FULL],
    ['another version', saved({ filterNature: ['asset'] }, 1), FULL],
    ['text that is no JSON', '{"state":', FULL],
  ];
  it.each(cases)('%s', async (_, text, expected) => {
    if (text !== null) localStorage.setItem('zantel-filter-storage', text);
    const state = (await loadFilterStore()).getState();
    expect(state).toMatchObject({ assetSortOrder: 'none', ...expected, searchQuery: '', isFilterOpen: false });
  });

  it('keeps an empty selection for the session only', async () => {
    let store = await loadFilterStore();
    store.getState().toggleNature('asset');
    store.getState().toggleNature('liability');
    store.getState().setSearchQuery('bank');
    expect(store.getState().filterNature).toEqual([]);
    expect(JSON.parse(localStorage.getItem('zantel-filter-storage')!)).toEqual({
      state: {
        filterNature: [],
        filterRisk: FULL.filterRisk,
        filterLiquidity: FULL.filterLiquidity,
        assetSortOrder: 'none',
      },
      version: 0,
    });
    store = await loadFilterStore();
    expect(store.getState().filterNature).toEqual(FULL.filterNature);
    expect(store.getState().searchQuery).toBe('');
  });
});

describe('appSessionStore theme', () => {
  const cases: [string, string | null, string | null, string][] = [
    ['nothing stored', null, null, 'system'],
    ['the local theme', 'dark', null, 'dark'],
    ['a junk local theme', 'purple', null, 'system'],
    ['the session theme over the local one', 'dark', saved({ theme: 'light', isSandboxMode: true }), 'light'],
    ['a junk session theme', 'dark', saved({ theme: 42 }), 'dark'],
  ];
  it.each(cases)('%s', async (_, local, session, theme) => {
    if (local !== null) localStorage.setItem('zantel-theme', local);
    if (session !== null) sessionStorage.setItem('zantel-app-storage', session);
    expect((await loadAppSessionStore()).getState().theme).toBe(theme);
  });

  it('setTheme writes the local key and the session, and a restart keeps the theme', async () => {
    const store = await loadAppSessionStore();
    store.getState().setTheme('dark');
    expect(localStorage.getItem('zantel-theme')).toBe('dark');
    expect(JSON.parse(sessionStorage.getItem('zantel-app-storage')!)).toEqual({
      state: { theme: 'dark', isSandboxMode: false },
      version: 0,
    });
    sessionStorage.clear(); // a restart
    expect((await loadAppSessionStore()).getState().theme).toBe('dark');
  });
});
