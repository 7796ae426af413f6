import { act, waitFor } from '@testing-library/react';
import { QueryClient } from '@tanstack/react-query';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { commandFailure } from '../test/commandFailure';
import { deferred } from '../test/deferred';
import { asset, institution } from '../test/records';
import { renderHookWithClient } from '../test/renderHookWithClient';
import { useAllValuations, useAssetTree } from './assetTreeQueries';
import * as commandApi from './commandApi';
import type { AssetCategory, AssetSnapshot } from './types';

vi.mock('./commandApi');

const category = (id: string, institutionId: string): AssetCategory => ({
  id,
  institution_id: institutionId,
  name: id,
  sort_order: 0,
});
const valuation = (id: string) => ({ id }) as AssetSnapshot;

// Two screens on one query cache, as the sidebar and a page are.
function twoScreens<T>(hook: () => T) {
  const first = renderHookWithClient(hook);
  const second = renderHookWithClient(hook, first.client);
  return { client: first.client, first: first.result, second: second.result };
}

beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => {}));

describe('the asset tree query', () => {
  beforeEach(() => {
    vi.mocked(commandApi.getInstitutions).mockResolvedValue([institution('i1'), institution('i2')]);
    vi.mocked(commandApi.getCategories).mockImplementation((id) =>
      Promise.resolve(id === 'i1' ? [category('c1', 'i1')] : [category('c2', 'i2'), category('c3', 'i2')]),
    );
    vi.mocked(commandApi.getAssetsByCategory).mockImplementation((id) =>
      Promise.resolve([asset({ id: `a-${id}`, category_id: id })]),
    );
  });

  it('is one load for screens asking at once, read again only once stored data changed', async () => {
    const { client, first, second } = twoScreens(() => useAssetTree());
    await waitFor(() => expect(second.current.data?.complete).toBe(true));
    expect(first.current.data).toBe(second.current.data);
    expect(first.current.data).toMatchObject({
      institutions: [{ id: 'i1' }, { id: 'i2' }],
      categories: { i1: [{ id: 'c1' }], i2: [{ id: 'c2' }, { id: 'c3' }] },
      assets: { c1: [{ id: 'a-c1' }], c2: [{ id: 'a-c2' }], c3: [{ id: 'a-c3' }] },
    });
    expect(commandApi.getInstitutions).toHaveBeenCalledTimes(1);
    expect(commandApi.getAssetsByCategory).toHaveBeenCalledTimes(3);

    // A third screen takes the held tree.
    renderHookWithClient(() => useAssetTree(), client);
    expect(commandApi.getInstitutions).toHaveBeenCalledTimes(1);

    vi.mocked(commandApi.getInstitutions).mockResolvedValue([institution('i1')]);
    await act(() => client.invalidateQueries());
    await waitFor(() => expect(first.current.data?.institutions).toHaveLength(1));
    expect(commandApi.getInstitutions).toHaveBeenCalledTimes(2);
  });

  it('shows the lists that loaded when one fails, and reads again at the next screen', async () => {
    vi.mocked(commandApi.getAssetsByCategory).mockImplementation((id) =>
      id === 'c3' ? commandFailure('database is locked') : Promise.resolve([asset({ id: `a-${id}`, category_id: id })]),
    );
    const client = new QueryClient();
    const { result } = renderHookWithClient(() => useAssetTree(), client);
    await waitFor(() => expect(result.current.data?.complete).toBe(false));
    expect(Object.keys(result.current.data!.assets)).toEqual(['c1', 'c2']);
    expect(console.error).toHaveBeenCalledWith('Failed to fetch assets', 'database is locked');

    renderHookWithClient(() => useAssetTree(), client);
    await waitFor(() => expect(commandApi.getInstitutions).toHaveBeenCalledTimes(2));
  });

  it('fails whole when the institutions do not load', async () => {
    vi.mocked(commandApi.getInstitutions).mockImplementation(() => commandFailure('disk full'));
    const { result } = renderHookWithClient(() => useAssetTree());
    await waitFor(() => expect(result.current.error).toBe('disk full'));
  });
});

describe('the valuations query', () => {
  it('hands one answer, arriving or arrived, to every screen', async () => {
    const answer = deferred<AssetSnapshot[]>();
    vi.mocked(commandApi.getAllSnapshots).mockReturnValueOnce(answer.promise);
    const { client, first, second } = twoScreens(() => useAllValuations());
    answer.resolve([valuation('v1')]);
    await waitFor(() => expect(second.current.data).toEqual([valuation('v1')]));
    expect(first.current.data).toEqual([valuation('v1')]);
    renderHookWithClient(() => useAllValuations(), client);
    expect(commandApi.getAllSnapshots).toHaveBeenCalledTimes(1);
  });

  it('shows a failure at once, keeps no failed answer, and asks again on retry and after a change', async () => {
    vi.mocked(commandApi.getAllSnapshots)
      .mockImplementationOnce(() => commandFailure('database is locked'))
      .mockResolvedValueOnce([valuation('again')])
      .mockResolvedValueOnce([valuation('changed')]);
    const { result, client } = renderHookWithClient(() => useAllValuations());
    await waitFor(() => expect(result.current.isError).toBe(true));
    await act(() => result.current.refetch());
    await waitFor(() => expect(result.current.data).toEqual([valuation('again')]));
    await act(() => client.invalidateQueries());
    await waitFor(() => expect(result.current.data).toEqual([valuation('changed')]));
    expect(commandApi.getAllSnapshots).toHaveBeenCalledTimes(3);
  });
});
