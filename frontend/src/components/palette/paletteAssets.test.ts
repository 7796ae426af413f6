import { describe, expect, it } from 'vitest';

import { asset } from '../../test/records';
import { offeredAssets, paletteAssets } from './paletteAssets';

const ids = (list: { id: string }[]) => list.map((entry) => entry.id);

describe('palette assets', () => {
  it('lists each asset once, category after category in map order', () => {
    const moved = asset({ id: 'moved', category_id: 'c2' });
    const tree = {
      c2: [asset({ id: 'b1', category_id: 'c2' }), moved],
      c1: [
        asset({ id: 'a1', category_id: 'c1' }),
        { ...moved, category_id: 'c1' },
        asset({ id: 'a2', category_id: 'c1' }),
      ],
    };
    expect(ids(paletteAssets(tree))).toEqual(['b1', 'moved', 'a1', 'a2']);
  });

  it.each([
    [5, '', 5, null],
    [6, '', 5, 6],
    [7, '  ', 5, 7],
    [7, 'x', 7, null],
    [0, '', 0, null],
  ])('%d assets with query %j: %d offered, hint %s', (count, query, offered, hint) => {
    const list = Array.from({ length: count }, (_, i) => asset({ id: `a${i}`, category_id: 'c' }));
    const { items, hintCount } = offeredAssets(list, query);
    expect([items.length, hintCount]).toEqual([offered, hint]);
    expect(ids(items)).toEqual(ids(list.slice(0, offered)));
  });
});
