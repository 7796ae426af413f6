import { describe, expect, it } from 'vitest';

import { firstItem, itemAt, lastItem } from './listItems';

describe('itemAt', () => {
  it('reads the items inside the range, a typed array and an item that is itself undefined alike', () => {
    expect(itemAt(['a', 'b'], 1)).toBe('b');
    expect(itemAt(new Float64Array([0.5, 2]), 0)).toBe(0.5);
    expect(itemAt([undefined], 0)).toBeUndefined();
    expect([firstItem([3, 4, 5]), lastItem([3, 4, 5])]).toEqual([3, 5]);
  });

  it.each([
    ['before the start', ['a'], -1],
    ['at the length', ['a'], 1],
    ['between two items', ['a', 'b'], 0.5],
    ['in an empty list', [], 0],
  ])('throws for an index %s', (_, list: string[], index) => {
    expect(() => itemAt(list, index)).toThrow(RangeError);
  });

  it('throws for the ends of an empty list', () => {
    expect(() => firstItem([])).toThrow(RangeError);
    expect(() => lastItem([])).toThrow(RangeError);
  });
});
