import { describe, expect, it, vi } from 'vitest';

import type { AssetSnapshot } from '../../api/types';
import { itemAt } from '../../lib/listItems';
import { asset, institution, lifeEvent as event } from '../../test/records';
import {
  type Bounds,
  buildAssetPaths,
  ledgerStatistics,
  quickRangeBounds,
  recordingOrder,
  snapshotsWithin,
  type SortOrder,
  visibleEvents,
} from './ledger';

const valuation = (
  id: string,
  asset_id: string,
  snapshot_date: string,
  amount: string,
  extra: Partial<AssetSnapshot> = {},
): AssetSnapshot => ({
  id,
  asset_id,
  snapshot_date,
  quantity: '1',
  unit_price: amount,
  amount,
  currency: 'USD',
  exchange_rate: '1',
  note: null,
  created_at: `${snapshot_date} 12:00:00`,
  updated_at: '',
  ...extra,
});

const ids = (list: { id: string }[]) => list.map((item) => item.id);

// What the page shows of a ledger: ordered once, then kept within the range.
const visibleSnapshots = (snapshots: AssetSnapshot[], bounds: Bounds, order: SortOrder) =>
  snapshotsWithin(recordingOrder(snapshots, order), bounds);

describe('visibleSnapshots', () => {
  const snapshots = [
    valuation('old', 'a', '2024-03-01', '1', { created_at: '2026-03-09 08:00:00' }),
    valuation('mid', 'a', '2025-06-15', '1'),
    valuation('edge', 'a', '2025-03-10', '1'),
    valuation('new', 'a', '2026-03-01', '1'),
    valuation('future', 'a', '2027-01-01', '1'),
  ];
  const now = new Date(2026, 2, 10, 7, 30);

  it.each([
    ['1Y', ['new', 'mid', 'edge']],
    ['MAX', ['future', 'old', 'new', 'mid', 'edge']],
  ] as const)('%s lists %j, latest recorded first', (range, expected) => {
    expect(ids(visibleSnapshots(snapshots, quickRangeBounds(range, now), 'desc'))).toEqual(expected);
  });

  it('keeps a hand-picked span inclusively, ordered by recording', () => {
    const bounds = { start: new Date(2024, 2, 1), end: new Date(2025, 5, 15) };
    expect(ids(visibleSnapshots(snapshots, bounds, 'asc'))).toEqual(['edge', 'mid', 'old']);
    expect(visibleSnapshots(snapshots, { start: new Date(2026, 0, 1), end: new Date(2025, 0, 1) }, 'desc')).toEqual([]);
  });

  it('reads the time stamp as UTC', () => {
    vi.stubEnv('TZ', 'Asia/Shanghai');
    try {
      // 23:30 UTC on the 9th is 07:30 on the 10th in UTC+8, recorded after 02:00 local on the 10th
      const late = valuation('late', 'a', '2026-03-01', '1', { created_at: '2026-03-09 23:30:00' });
      const early = valuation('early', 'a', '2026-03-01', '1', { created_at: '2026-03-10T02:00:00+08:00' });
      expect(ids(visibleSnapshots([early, late], { start: null, end: null }, 'desc'))).toEqual(['late', 'early']);
    } finally {
      vi.unstubAllEnvs();
    }
  });
});

describe('recordingOrder', () => {
  // Many rows on few instants in runs, as an import leaves them, with runs whose stamp is missing
  // or unreadable (each row's own date at local midnight counts), against a plain comparison sort.
  const stamps = ['2026-03-01 18:00:00', '2026-03-01T18:00:00+00:00', '2025-12-31 23:59:59', '', 'not a time'];
  const dates = ['2026-03-01', '2025-12-31', '2026-03-02'];
  const snapshots = Array.from({ length: 60 }, (_, index) =>
    valuation(`v${index}`, 'a', itemAt(dates, index % dates.length), '1', {
      created_at: itemAt(stamps, (Math.floor(index / 4) * 3) % stamps.length),
    }),
  );
  const instant = (snapshot: AssetSnapshot) =>
    Date.parse(snapshot.created_at.includes('+') ? snapshot.created_at : `${snapshot.created_at.replace(' ', 'T')}Z`) ||
    new Date(`${snapshot.snapshot_date}T00:00:00`).getTime();

  it.each([
    ['desc', -1],
    ['asc', 1],
  ] as const)('%s is the time of recording, equal instants in stored order', (order, direction) => {
    const expected = snapshots
      .map((snapshot, index) => ({ snapshot, index }))
      .sort((a, b) => (instant(a.snapshot) - instant(b.snapshot)) * direction || a.index - b.index)
      .map(({ snapshot }) => snapshot.id);
    expect(ids(recordingOrder(snapshots, order))).toEqual(expected);
  });

  it('keeps an empty ledger empty and one row as it is', () => {
    expect(recordingOrder([], 'desc')).toEqual([]);
    expect(ids(recordingOrder(snapshots.slice(0, 1), 'asc'))).toEqual(['v0']);
  });
});

describe('visibleEvents', () => {
  const events = [event('a', '2025-01-01'), event('b', '2026-02-01'), event('c', '2024-06-01')];

  it('filters on the event date and orders by it', () => {
    expect(ids(visibleEvents(events, { start: new Date(2024, 11, 31), end: null }, 'desc'))).toEqual(['b', 'a']);
    expect(ids(visibleEvents(events, { start: null, end: null }, 'asc'))).toEqual(['c', 'a', 'b']);
  });
});

describe('ledgerStatistics', () => {
  const assets = {
    a: asset({ id: 'a', category_id: 'c' }),
    b: asset({ id: 'b', category_id: 'c' }),
    loan: asset({ id: 'loan', category_id: 'c', nature: 'liability' }),
  };

  it('is the net worth of each month, the latest valuation of each asset carried forward', () => {
    const stats = ledgerStatistics(
      [
        valuation('1', 'a', '2026-01-05', '1000'),
        valuation('2', 'a', '2026-01-20', '1100'),
        valuation('3', 'loan', '2026-01-10', '300'),
        valuation('4', 'b', '2026-02-03', '50', { exchange_rate: '2' }),
        valuation('5', 'a', '2026-04-01', '1200', { exchange_rate: '0' }),
      ],
      assets,
    );
    // Jan 1100 - 300 = 800; Feb 800 + 100 = 900; Apr 1200 - 300 + 100 = 1000
    expect(stats).toEqual({ total: 5, coveredMonths: 3, latest: 1000, avgChange: 100 });
  });

  it.each([
    [[], { total: 0, coveredMonths: 0, latest: 0, avgChange: 0 }],
    [[valuation('1', 'a', '2026-01-05', 'x')], { total: 1, coveredMonths: 1, latest: 0, avgChange: 0 }],
    [[valuation('1', 'a', '2026-01-05', '10')], { total: 1, coveredMonths: 1, latest: 10, avgChange: 0 }],
    // stored out of date order; of two valuations on one day the one stored last counts
    [
      [
        valuation('1', 'a', '2026-03-02', '40'),
        valuation('2', 'a', '2026-01-05', '10'),
        valuation('3', 'b', '2026-03-02', '5'),
        valuation('4', 'b', '2026-03-02', '7'),
      ],
      { total: 4, coveredMonths: 2, latest: 47, avgChange: 37 },
    ],
  ])('%j', (snapshots, expected) => {
    expect(ledgerStatistics(snapshots, assets)).toEqual(expected);
  });
});

describe('buildAssetPaths', () => {
  it('joins institution, category and asset, "?" for what is missing', () => {
    const paths = buildAssetPaths(
      { bank: { ...institution('bank'), name: 'Harbour' } },
      {
        cash: { id: 'cash', institution_id: 'bank', name: 'Cash', sort_order: 0 },
        lost: { id: 'lost', institution_id: 'gone', name: 'Odd', sort_order: 0 },
      },
      {
        a: asset({ id: 'a', category_id: 'cash', name: 'Deposit' }),
        b: asset({ id: 'b', category_id: 'lost', name: 'Coin' }),
        c: asset({ id: 'c', category_id: 'none', name: 'X' }),
      },
    );
    expect(paths.get('a')).toEqual({ full: 'Harbour / Cash / Deposit', short: 'Harbour / Cash', assetName: 'Deposit' });
    expect(paths.get('b')?.full).toBe('? / Odd / Coin');
    expect(paths.get('c')?.short).toBe('? / ?');
  });
});
