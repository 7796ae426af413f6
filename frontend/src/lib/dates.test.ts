import { describe, expect, it, vi } from 'vitest';

import { parseLocalDate, parseUtcDateTime, shiftDateText, todayLocal } from './dates';

describe('local calendar dates', () => {
  it('names the local day, also just after local midnight', () => {
    expect(todayLocal(new Date(2026, 0, 1, 0, 5))).toBe('2026-01-01');
    expect(todayLocal(new Date(2025, 11, 31, 23, 59))).toBe('2025-12-31');
  });

  it('names the local day east of UTC, where the UTC day is still the one before', () => {
    vi.stubEnv('TZ', 'Asia/Shanghai');
    try {
      // 07:30 in UTC+8 is 23:30 of the day before in UTC.
      expect(todayLocal(new Date(Date.UTC(2026, 2, 9, 23, 30)))).toBe('2026-03-10');
    } finally {
      vi.unstubAllEnvs();
    }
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

describe('calendar arithmetic', () => {
  it.each([
    ['2026-03-31', -1, '2026-03-03'],
    ['2024-03-31', -1, '2024-03-02'],
    ['2026-05-31', -6, '2025-12-01'],
    ['2024-02-29', -12, '2023-03-01'],
    ['2026-01-15', -36, '2023-01-15'],
    ['2026-13-01', -1, null],
  ])('%s moved by %d months is %s', (text, months, moved) => {
    expect(shiftDateText(text, months)).toBe(moved);
  });
});

describe('database time stamps', () => {
  it.each([
    ['2026-03-09 23:30:00', Date.UTC(2026, 2, 9, 23, 30)],
    ['2026-03-09T23:30:00', Date.UTC(2026, 2, 9, 23, 30)],
    ['2026-03-09T23:30:00+08:00', Date.UTC(2026, 2, 9, 15, 30)],
    ['2026-02-30 10:00:00', Date.UTC(2026, 2, 2, 10)],
    ['2026-01-01 24:00:00', Date.UTC(2026, 0, 2)],
    ['0050-06-01 00:00:00', new Date('0050-06-01T00:00:00Z').getTime()],
    ['0000-02-29 06:00:00', new Date('0000-02-29T06:00:00Z').getTime()],
    ['1969-12-31 23:59:59', -1000],
    ['2024-02-29 12:00:00', Date.UTC(2024, 1, 29, 12)],
    ['1900-02-29 00:00:00', Date.UTC(1900, 2, 1)],
    ['2000-02-29 00:00:00', Date.UTC(2000, 1, 29)],
    ['2026-12-31 23:59:59', Date.UTC(2026, 11, 31, 23, 59, 59)],
    ['2026-13-01 00:00:00', null],
    ['2026-01-01 00:60:00', null],
    ['2026-0a-01 00:00:00', null],
    ['2026-03-09', null],
    ['garbage', null],
  ])('%j is read as UTC', (text, instant) => {
    expect(parseUtcDateTime(text)?.getTime() ?? null).toBe(instant);
  });
});
