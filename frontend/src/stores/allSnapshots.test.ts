import { beforeEach, describe, expect, it, vi } from 'vitest';

import * as commandApi from '../api/commandApi';
import type { AssetSnapshot } from '../api/types';
import { deferred } from '../test/deferred';
import { loadAllSnapshots } from './allSnapshots';
import { assetTreeStore } from './assetTreeStore';

vi.mock('../api/commandApi');

const valuation = (id: string) => ({ id }) as AssetSnapshot;

describe('loadAllSnapshots', () => {
  beforeEach(() => assetTreeStore.getState().invalidate());

  it('hands the answer of the current data version, arriving or arrived, to every screen', async () => {
    const answer = deferred<AssetSnapshot[]>();
    vi.mocked(commandApi.getAllSnapshots).mockReturnValueOnce(answer.promise);
    const dashboard = loadAllSnapshots();
    const ledger = loadAllSnapshots();
    answer.resolve([valuation('v1')]);
    expect(await dashboard).toEqual([valuation('v1')]);
    expect(await ledger).toEqual([valuation('v1')]);
    expect(await loadAllSnapshots()).toEqual([valuation('v1')]);
    expect(commandApi.getAllSnapshots).toHaveBeenCalledTimes(1);
  });

  it('asks again at a new data version, when asked for a fresh answer, and after a failure', async () => {
    vi.mocked(commandApi.getAllSnapshots)
      .mockResolvedValueOnce([valuation('old')])
      .mockResolvedValueOnce([valuation('changed')])
      .mockResolvedValueOnce([valuation('edited')])
      .mockRejectedValueOnce('database is locked')
      .mockResolvedValueOnce([valuation('again')]);
    expect(await loadAllSnapshots()).toEqual([valuation('old')]);
    assetTreeStore.getState().invalidate();
    expect(await loadAllSnapshots()).toEqual([valuation('changed')]);
    expect(await loadAllSnapshots({ fresh: true })).toEqual([valuation('edited')]);
    expect(await loadAllSnapshots()).toEqual([valuation('edited')]);
    await expect(loadAllSnapshots({ fresh: true })).rejects.toBe('database is locked');
    expect(await loadAllSnapshots()).toEqual([valuation('again')]);
    expect(commandApi.getAllSnapshots).toHaveBeenCalledTimes(5);
  });
});
