import { beforeEach, describe, expect, it } from 'vitest';

import { assetsViewStore } from './assetsViewStore';

const state = () => assetsViewStore.getState();

describe('assetsViewStore selection', () => {
  beforeEach(() => assetsViewStore.setState({ batchMode: false, selectedIds: [], assetScope: 'active' }));

  it('toggles and selects many without duplicates', () => {
    state().toggleSelected('a');
    state().toggleSelected('b');
    state().toggleSelected('a');
    expect(state().selectedIds).toEqual(['b']);
    state().selectMany(['a', 'b', 'c'], true);
    expect(state().selectedIds).toEqual(['b', 'a', 'c']);
    state().selectMany(['b', 'z'], false);
    expect(state().selectedIds).toEqual(['a', 'c']);
  });

  it.each([
    ['batch mode on keeps the selection', () => state().setBatchMode(true), true, ['a']],
    ['batch mode off clears it', () => state().setBatchMode(false), false, []],
    ['another scope leaves batch mode with nothing selected', () => state().setAssetScope('archived'), false, []],
    ['clearSelection leaves batch mode', () => state().clearSelection(), false, []],
  ] as const)('%s', (_, act, batchMode, selectedIds) => {
    assetsViewStore.setState({ batchMode: true, selectedIds: ['a'] });
    act();
    expect(state()).toMatchObject({ batchMode, selectedIds });
  });

  it('saves the view, not the selection', () => {
    state().setViewMode('table');
    state().toggleSelected('a');
    expect(JSON.parse(localStorage.getItem('zantel-assets-view')!)).toEqual({
      state: { viewMode: 'table', density: 'comfortable', assetScope: 'active' },
      version: 0,
    });
  });
});
