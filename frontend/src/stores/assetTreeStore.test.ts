import { beforeEach, describe, expect, it, vi } from 'vitest';

import * as commandApi from '../api/commandApi';
import type { Asset, AssetCategory, Institution } from '../api/types';
import { commandFailure } from '../test/commandFailure';
import { deferred } from '../test/deferred';
import { asset, institution } from '../test/records';
import { assetTreeStore, fetchWholeTree } from './assetTreeStore';

vi.mock('../api/commandApi');

const state = () => assetTreeStore.getState();

beforeEach(() => {
  assetTreeStore.setState({ ...assetTreeStore.getInitialState() });
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

describe('fetchAllAssets', () => {
  it('merges the answer by category and keeps lists the answer lacks', async () => {
    const kept = asset({ id: 'old', category_id: 'c-gone' });
    assetTreeStore.setState({ assets: { 'c-gone': [kept], c1: [asset({ id: 'stale', category_id: 'c1' })] } });
    const answer = [
      asset({ id: 'a1', category_id: 'c1' }),
      asset({ id: 'a2', category_id: 'c2' }),
      asset({ id: 'a3', category_id: 'c1' }),
    ];
    vi.mocked(commandApi.getAllAssets).mockResolvedValue(answer);

    expect(await state().fetchAllAssets()).toEqual(answer);
    expect(state().assets).toEqual({ 'c-gone': [kept], c1: [answer[0], answer[2]], c2: [answer[1]] });
    expect(state()).toMatchObject({ isFetchingAllAssets: false, hasLoadedAllAssets: true });

    // Loaded: no second call until the next invalidation.
    expect(await state().fetchAllAssets()).toHaveLength(4);
    state().invalidate();
    await state().fetchAllAssets();
    expect(commandApi.getAllAssets).toHaveBeenCalledTimes(2);
  });

  it('while running gives the stored lists without calling again', async () => {
    const stored = asset({ id: 's', category_id: 'c1' });
    assetTreeStore.setState({ assets: { c1: [stored] } });
    const answer = deferred<Asset[]>();
    vi.mocked(commandApi.getAllAssets).mockReturnValue(answer.promise);
    const first = state().fetchAllAssets();
    expect(await state().fetchAllAssets()).toEqual([stored]);
    answer.resolve([]);
    await first;
    expect(commandApi.getAllAssets).toHaveBeenCalledTimes(1);
  });

  it('on failure gives an empty list and can run again', async () => {
    vi.mocked(commandApi.getAllAssets).mockRejectedValue('database is locked');
    assetTreeStore.setState({ assets: { c1: [asset({ id: 's', category_id: 'c1' })] } });
    expect(await state().fetchAllAssets()).toEqual([]);
    expect(state()).toMatchObject({ isFetchingAllAssets: false, hasLoadedAllAssets: false });
    expect(console.error).toHaveBeenCalledWith('Failed to fetch all assets', 'database is locked');
  });
});

describe('overlapping fetches of one list', () => {
  it('drop an older answer that arrives last', async () => {
    const older = deferred<AssetCategory[]>();
    const newer = deferred<AssetCategory[]>();
    vi.mocked(commandApi.getCategories).mockReturnValueOnce(older.promise).mockReturnValueOnce(newer.promise);
    const first = state().fetchCategories('i1');
    const second = state().fetchCategories('i1');
    const fresh = [{ id: 'c2', institution_id: 'i1', name: 'New', sort_order: 0 }];
    newer.resolve(fresh);
    await second;
    older.resolve([]);
    await first;
    expect(state().categories.i1).toEqual(fresh);
  });

  it('drop an older all-assets answer for a category fetched since', async () => {
    const all = deferred<Asset[]>();
    vi.mocked(commandApi.getAllAssets).mockReturnValue(all.promise);
    const fresh = [asset({ id: 'new', category_id: 'c1' })];
    vi.mocked(commandApi.getAssetsByCategory).mockResolvedValue(fresh);
    const running = state().fetchAllAssets();
    await state().fetchAssets('c1');
    all.resolve([asset({ id: 'old', category_id: 'c1' }), asset({ id: 'other', category_id: 'c2' })]);
    await running;
    expect(state().assets.c1).toEqual(fresh);
    expect(state().assets.c2?.map((a) => a.id)).toEqual(['other']);
  });

  it('keep the newest institutions answer and its failure text', async () => {
    const older = deferred<Institution[]>();
    vi.mocked(commandApi.getInstitutions).mockReturnValueOnce(older.promise).mockRejectedValueOnce('disk full');
    const first = state().fetchInstitutions();
    await state().fetchInstitutions();
    older.resolve([institution('i1')]);
    await first;
    expect(state()).toMatchObject({ institutions: [], error: 'disk full', isLoading: false });
  });
});

describe('fetchWholeTree', () => {
  const category = (id: string, institutionId: string): AssetCategory => ({
    id,
    institution_id: institutionId,
    name: id,
    sort_order: 0,
  });

  beforeEach(() => {
    vi.mocked(commandApi.getInstitutions).mockResolvedValue([institution('i1'), institution('i2')]);
    vi.mocked(commandApi.getCategories).mockImplementation((id) =>
      Promise.resolve(id === 'i1' ? [category('c1', 'i1')] : [category('c2', 'i2'), category('c3', 'i2')]),
    );
    vi.mocked(commandApi.getAssetsByCategory).mockImplementation((id) =>
      id === 'c3' ? commandFailure('database is locked') : Promise.resolve([asset({ id: `a-${id}`, category_id: id })]),
    );
  });

  it('stores the whole tree in one update, and screens asking meanwhile share the load', async () => {
    const treeUpdates: unknown[] = [];
    const stop = assetTreeStore.subscribe((now, before) => {
      if (now.assets !== before.assets || now.institutions !== before.institutions) treeUpdates.push(now.assets);
    });
    await Promise.all([fetchWholeTree(), fetchWholeTree()]);
    stop();

    expect(treeUpdates).toHaveLength(1);
    expect(commandApi.getInstitutions).toHaveBeenCalledTimes(1);
    expect(state().institutions.map((i) => i.id)).toEqual(['i1', 'i2']);
    expect(Object.keys(state().categories)).toEqual(['i1', 'i2']);
    // A category whose assets failed keeps no list; the others are all there.
    expect(state().assets).toEqual({
      c1: [expect.objectContaining({ id: 'a-c1' })],
      c2: [expect.objectContaining({ id: 'a-c2' })],
    });
    expect(console.error).toHaveBeenCalledWith('Failed to fetch assets', 'database is locked');
    expect(state().isLoading).toBe(false);
  });

  it('reads again only at a new data version or after a load with a failure', async () => {
    // The assets of c3 fail: the next load asks again.
    await fetchWholeTree();
    await fetchWholeTree();
    expect(commandApi.getInstitutions).toHaveBeenCalledTimes(2);
    vi.mocked(commandApi.getAssetsByCategory).mockResolvedValue([]);
    await fetchWholeTree();
    // Stored without a failure at this data version: kept.
    await fetchWholeTree();
    expect(commandApi.getInstitutions).toHaveBeenCalledTimes(3);

    state().invalidate();
    const running = fetchWholeTree();
    await Promise.all([running, fetchWholeTree()]);
    expect(commandApi.getInstitutions).toHaveBeenCalledTimes(4);
  });

  it('keeps lists fetched on their own since the load began', async () => {
    const institutions = deferred<Institution[]>();
    vi.mocked(commandApi.getInstitutions).mockReturnValueOnce(institutions.promise);
    const load = fetchWholeTree();
    const fresh = [asset({ id: 'fresh', category_id: 'c1' })];
    vi.mocked(commandApi.getAssetsByCategory).mockResolvedValueOnce(fresh);
    await state().fetchAssets('c1');
    institutions.resolve([institution('i1')]);
    await load;
    expect(state().assets.c1).toEqual(fresh);
  });
});
