import { describe, expect, it } from 'vitest';

import type { TimelinePoint } from '../../api/types';
import { itemAt } from '../../lib/listItems';
import { lifeEvent as event } from '../../test/records';
import {
  axisLabel,
  dateTicks,
  placeLifeEvents,
  pointTime,
  rangeChange,
  sliceTimelineRange,
  valueAxis,
} from './netWorthChart';

const point = (date: string, value: number): TimelinePoint => ({
  date,
  total_amount: String(value),
  total_base_amount: String(value),
});

describe('sliceTimelineRange', () => {
  const points = ['2020-12-31', '2023-03-02', '2023-03-03', '2025-10-01', '2026-03-31'].map((date) => point(date, 1));

  it.each([
    ['1M', ['2026-03-31']],
    ['6M', ['2025-10-01', '2026-03-31']],
    ['3Y', ['2025-10-01', '2026-03-31']],
    ['5Y', ['2023-03-02', '2023-03-03', '2025-10-01', '2026-03-31']],
    ['MAX', points.map((p) => p.date)],
  ] as const)('%s keeps %j', (range, dates) => {
    expect(sliceTimelineRange(points, range).map((p) => p.date)).toEqual(dates);
  });

  it('anchors on the last point and rolls a missing day into the next month', () => {
    // 2026-03-31 minus one month is "2026-02-31", which rolls over to 2026-03-03.
    const dense = ['2026-03-02', '2026-03-03', '2026-03-31'].map((date) => point(date, 1));
    expect(sliceTimelineRange(dense, '1M').map((p) => p.date)).toEqual(['2026-03-03', '2026-03-31']);
    expect(sliceTimelineRange([], '1Y')).toEqual([]);
  });
});

describe('rangeChange', () => {
  it.each([
    [[100], { change: 0, pct: 0, direction: 'flat' }],
    [[100, 150], { change: 50, pct: 50, direction: 'up' }],
    [[-200, -100], { change: 100, pct: 50, direction: 'up' }],
    [[100, 60], { change: -40, pct: -40, direction: 'down' }],
    [[100, 0], { change: -100, pct: -100, direction: 'down' }],
    // no base to measure against: nothing, next to nothing, or the other side of zero
    [[0, 10], { change: 10, pct: null, direction: 'up' }],
    [[10, 4463.12], { pct: null, direction: 'up' }],
    [[10, -4443.12], { pct: null, direction: 'down' }],
    [[-50, 30], { pct: null, direction: 'up' }],
    [[100, 100.004], { direction: 'flat' }],
    [[100, 99.995], { direction: 'flat' }],
  ])('%j', (values, expected) => {
    const change = rangeChange(values.map((value, index) => point(`2026-01-0${index + 1}`, value)));
    expect(change).toMatchObject(expected);
  });
});

describe('valueAxis', () => {
  it.each([
    // constant 0: pad 1 each side, bottom clamped at 0
    [[0, 0], [0, 1], 0.5],
    [[100, 200], [50, 250], 50],
    [[1000, 1000], [900, 1100], 50],
    // all negative: the domain reaches below the lowest value
    [[-500, -100], [-600, 0], 100],
    // mixed signs
    [[-100, 300], [-200, 400], 100],
  ])('%j spans %j on a step of %d', (values, domain, step) => {
    const axis = valueAxis(values)!;
    expect(axis.domain[0]).toBeCloseTo(itemAt(domain, 0));
    expect(axis.domain[1]).toBeCloseTo(itemAt(domain, 1));
    expect(itemAt(axis.ticks, 1) - itemAt(axis.ticks, 0)).toBeCloseTo(step);
    expect(axis.ticks[0]).toBe(axis.domain[0]);
    expect(axis.ticks.at(-1)).toBeCloseTo(axis.domain[1]);
    expect(axis.domain[0]).toBeLessThanOrEqual(Math.min(...values));
    expect(axis.domain[1]).toBeGreaterThanOrEqual(Math.max(...values));
  });

  it('has no axis without values', () => {
    expect(valueAxis([])).toBeNull();
  });
});

describe('axisLabel', () => {
  it.each([
    [2_500_000, '$2.5M'],
    [1_000_000, '$1.0M'],
    [999_999, '$1000k'],
    [10_000, '$10k'],
    [9_999, '$10.0k'],
    [1_500, '$1.5k'],
    [999, '$999'],
    [0, '$0'],
    [-5_000, '-$5.0k'],
    [-1_200_000, '-$1.2M'],
    [-0.4, '$0'],
  ])('%d reads %j', (value, label) => {
    expect(axisLabel(value, '$', false)).toBe(label);
  });

  it('is blank in privacy mode', () => {
    expect(axisLabel(1_500, '$', true)).toBe('');
  });
});

describe('placeLifeEvents', () => {
  const points = [point('2026-01-01', 10), point('2026-02-01', 20), point('2026-03-01', 30)];

  it('puts two events between the same points on the later one, together', () => {
    const placed = placeLifeEvents(points, [event('car', '2026-01-10'), event('move', '2026-01-20')]);
    expect(placed.markers.map((m) => [m.event.id, m.date, m.value])).toEqual([
      ['car', '2026-02-01', 20],
      ['move', '2026-02-01', 20],
    ]);
    expect(placed.byDate.get('2026-02-01')?.map((e) => e.id)).toEqual(['car', 'move']);
  });

  it('draws only the events within the range, the ends included', () => {
    const placed = placeLifeEvents(points, [
      event('before', '2025-12-31'),
      event('first', '2026-01-01'),
      event('last', '2026-03-01'),
      event('after', '2026-03-02'),
    ]);
    expect(placed.markers.map((m) => [m.event.id, m.date])).toEqual([
      ['first', '2026-01-01'],
      ['last', '2026-03-01'],
    ]);
  });
});

describe('dateTicks', () => {
  const days = (ticks: number[]) => ticks.map((tick) => new Date(tick).toLocaleDateString('sv'));

  it.each([
    // month starts on the smallest step that gives at most six
    ['2026-01-10', '2026-04-20', ['2026-02-01', '2026-03-01', '2026-04-01']],
    ['2025-03-15', '2026-03-15', ['2025-05-01', '2025-07-01', '2025-09-01', '2025-11-01', '2026-01-01', '2026-03-01']],
    ['2024-03-15', '2026-03-15', ['2024-07-01', '2025-01-01', '2025-07-01', '2026-01-01']],
    ['2016-05-01', '2026-03-15', ['2018-01-01', '2020-01-01', '2022-01-01', '2024-01-01', '2026-01-01']],
    // within one month: the two ends
    ['2026-03-02', '2026-03-20', ['2026-03-02', '2026-03-20']],
  ])('%s to %s', (first, last, expected) => {
    expect(days(dateTicks(pointTime(first), pointTime(last)))).toEqual(expected);
  });
});
