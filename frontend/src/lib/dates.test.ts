import { describe, expect, it } from 'vitest';

import { parseLocalDate, todayLocal } from './dates';

describe('local calendar dates', () => {
  it('names the local day, also just after local midnight', () => {
    expect(todayLocal(new Date(2026, 0, 1, 0, 5))).toBe('2026-01-01');
    expect(todayLocal(new Date(2025, 11, 31, 23, 59))).toBe('2025-12-31');
  });

  it.each([
    ['2026-03-09', new Date(2026, 2, 9)],
    ['2026-02-30', null],
    ['2026-3-9', null],
    ['', null],
  ])('reads %j at local midnight', (text, date) => {
    expect(parseLocalDate(text)).toEqual(date);
  });
});
