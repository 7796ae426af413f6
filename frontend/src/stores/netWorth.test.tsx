import { act, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';

import * as commandApi from '../api/commandApi';
import { asset, institution } from '../test/records';
import { renderHookWithClient } from '../test/renderHookWithClient';
import { summarizeNetWorth, useNetWorthSummary } from './netWorth';

vi.mock('../api/commandApi');

describe('summarizeNetWorth', () => {
  it('takes the base value, else the market value, and subtracts liabilities', () => {
    const assets = [
      asset({ id: 'a', category_id: 'c', current_base_market_value: 1000, current_market_value: 140 }),
      asset({ id: 'b', category_id: 'c', current_base_market_value: 0, current_market_value: 500 }),
      asset({ id: 'c', category_id: 'c', current_base_market_value: null, current_market_value: null }),
      asset({ id: 'd', category_id: 'c', status: 'archived', current_base_market_value: 250 }),
      asset({ id: 'e', category_id: 'c', nature: 'liability', current_base_market_value: 300 }),
    ];
    expect(summarizeNetWorth(assets, [institution('i1'), institution('i2')])).toEqual({
      netWorth: 1450,
      totalAssets: 1750,
      totalLiabilities: 300,
      assetCount: 4,
      institutionCount: 2,
    });
  });
});

describe('useNetWorthSummary', () => {
  it('counts an institution added after the first load once stored data changed', async () => {
    const tree: Record<string, { categories: string[]; assets: Record<string, number> }> = {
      i1: { categories: ['c1'], assets: { c1: 100 } },
    };
    vi.mocked(commandApi.getInstitutions).mockImplementation(() => Promise.resolve(Object.keys(tree).map(institution)));
    vi.mocked(commandApi.getCategories).mockImplementation((id) =>
      Promise.resolve(
        (tree[id]?.categories ?? []).map((category) => ({
          id: category,
          institution_id: id,
          name: category,
          sort_order: 0,
        })),
      ),
    );
    vi.mocked(commandApi.getAssetsByCategory).mockImplementation((category) => {
      const value = Object.values(tree).find((entry) => category in entry.assets)!.assets[category];
      return Promise.resolve([asset({ id: `${category}-a`, category_id: category, current_base_market_value: value })]);
    });

    const { result, client } = renderHookWithClient(() => useNetWorthSummary());
    await waitFor(() => expect(result.current.netWorth).toBe(100));

    tree.i2 = { categories: ['c2'], assets: { c2: 40 } };
    await act(() => client.invalidateQueries());
    await waitFor(() => expect(result.current).toMatchObject({ netWorth: 140, institutionCount: 2 }));
  });
});
