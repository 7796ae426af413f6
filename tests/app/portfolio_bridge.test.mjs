// The portfolio commands of the real zantel program, driven over the web bridge like the page drives
// them: an institution, a category and an asset valued on several dates (a buy, a further buy, a
// partial sale), the position and the reports derived from those valuations, the refusals and the
// parsers' texts, life events, and one "db://changed" from the page's side after every write.
// Run by scripts/test.d/bridge with the build in $ZANTEL_BUILD_DIR.
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { after, before, test } from 'node:test';
import { startZantel } from './bridge_harness.mjs';
import { sampleHierarchy } from './sample_records.mjs';

const uuidV4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const badUuid = 'invalid character: expected an optional prefix of `urn:uuid:` followed by [0-9a-fA-F-], found `n` at 1';

const { institution, category, asset } = sampleHierarchy();
// Bought 10 at 100, bought 5 more at 120, sold 10 at 130.
const valuations = [
  { snapshot_date: '2024-01-01', quantity: '10', unit_price: '100.00', amount: '1000.00' },
  { snapshot_date: '2024-02-01', quantity: '15', unit_price: '120', amount: '1800' },
  { snapshot_date: '2024-03-01', quantity: '5', unit_price: '130', amount: '650' },
];
const valuation = (v) => ({
  asset_id: asset.id, snapshot_date: v.snapshot_date, quantity: v.quantity, unit_price: v.unit_price,
  currency: 'CNY', exchange_rate: '1', note: null,
});

let zantel;
let stream;
let written = 0; // successful writes so far: each one owes the stream one "db://changed"

before(async () => {
  zantel = await startZantel();
  stream = await zantel.openEvents();
});

after(async () => {
  stream?.close();
  await zantel?.stop();
});

async function call(command, args) {
  const reply = await zantel.invoke(command, args);
  return { status: reply.status, answer: JSON.parse(reply.text) };
}

async function read(command, args = {}) {
  const { status, answer } = await call(command, args);
  assert.equal(status, 200, `${command}: ${JSON.stringify(answer)}`);
  return answer;
}

// A write that succeeds and is followed by exactly one page-side change event. Events arrive in the
// order they were sent, so an event from an earlier refused call shows up here as one too many.
async function write(command, args) {
  const answer = await read(command, args);
  written += 1;
  const events = await stream.waitForCount(written);
  assert.equal(events.length, written, `events after ${command}: ${JSON.stringify(events)}`);
  const last = events.at(-1);
  assert.equal(last.name, 'db://changed');
  assert.deepEqual(JSON.parse(last.data), { source: 'ui' });
  return answer;
}

async function refused(command, args, text) {
  const { status, answer } = await call(command, args);
  assert.equal(status, 400, `${command} ${JSON.stringify(args)}: ${JSON.stringify(answer)}`);
  assert.equal(answer, text, `${command} ${JSON.stringify(args)}`);
}

function near(actual, expected, what) {
  assert.ok(Math.abs(actual - expected) < 1e-6, `${what}: ${actual}, expected ${expected}`);
}

test('the base currency is set once', async () => {
  assert.equal(await read('get_base_currency'), null);
  assert.equal(await write('set_base_currency', { currency: 'CNY' }), null);
  assert.equal(await read('get_base_currency'), 'CNY');
  await refused('set_base_currency', { currency: 'USD' }, 'Base currency has already been set and cannot be changed.');
  assert.deepEqual(await read('get_supported_currencies'),
    ['CNY', 'USD', 'HKD', 'EUR', 'JPY', 'GBP', 'AUD', 'CAD', 'SGD']);
});

test('the hierarchy is created with the ids the page made', async () => {
  assert.equal(await write('create_institution', { institution }), institution.id);
  assert.equal(await write('create_category', { category }), category.id);
  // Nothing held yet, so no valuation is recorded for today.
  assert.equal(await write('create_asset', { asset }), asset.id);

  assert.deepEqual(await read('get_institutions'), [institution]);
  assert.deepEqual(await read('get_categories', { institutionId: institution.id.toUpperCase() }), [category]);
  assert.deepEqual(await read('get_asset_snapshots', { assetId: asset.id }), []);
  await refused('create_category', { category: { ...category, id: randomUUID() } },
    `同一机构下已存在名为 "${category.name}" 的类别`);
});

test('valuations are stored and the position is recomputed from them', async () => {
  const stored = [];
  for (const v of valuations) {
    const snapshot = await write('upsert_snapshot', { input: valuation(v) });
    assert.match(snapshot.id, uuidV4);
    assert.deepEqual(
      { ...snapshot, id: undefined, created_at: undefined, updated_at: undefined },
      { ...valuation(v), amount: v.amount, id: undefined, created_at: undefined, updated_at: undefined });
    stored.push(snapshot);
  }
  // The same day again replaces that day's valuation and keeps its identity.
  const again = await write('upsert_snapshot', { input: { ...valuation(valuations[2]), note: 'checked' } });
  assert.equal(again.id, stored[2].id);
  assert.equal(again.created_at, stored[2].created_at);
  assert.equal(again.note, 'checked');

  const history = await read('get_asset_snapshots', { assetId: asset.id });
  assert.deepEqual(history.map((s) => [s.snapshot_date, s.amount]),
    [['2024-03-01', '650'], ['2024-02-01', '1800'], ['2024-01-01', '1000.00']]);

  const held = await read('get_asset', { id: asset.id });
  const costBasis = 1600 * 5 / 15;
  const expected = {
    current_quantity: 5, current_unit_price: 130, current_market_value: 650, current_base_market_value: 650,
    adjusted_cost_basis: costBasis, adjusted_cost_basis_base: costBasis,
    realized_pnl: 1300 - (10 / 15) * 1600, cumulative_invested: 1600, cumulative_withdrawn: 1300,
    last_snapshot_value: 1800,
  };
  for (const [field, value] of Object.entries(expected)) near(held[field], value, field);
  assert.equal(held.last_snapshot_time, '2024-02-01');
  assert.equal(held.latest_snapshot_time, '2024-03-01');
  assert.equal(held.status, 'active');
  assert.deepEqual(held.tags, ['core']);
  assert.equal(await read('get_asset', { id: randomUUID() }), null);
  assert.deepEqual(await read('get_latest_snapshot_for_asset', { assetId: asset.id }), again);
});

test('the wealth timeline carries the position forward by date', async () => {
  const totals = (points) => points.map((p) => {
    assert.equal(p.total_amount, p.total_base_amount);
    return [p.date, Number(p.total_amount)];
  });
  const all = [['2024-01-01', 1000], ['2024-02-01', 1800], ['2024-03-01', 650]];
  assert.deepEqual(totals(await read('get_wealth_timeline')), all);
  assert.deepEqual(totals(await read('get_wealth_timeline', { assetIds: [asset.id.toUpperCase()] })), all);
  assert.deepEqual(await read('get_wealth_timeline', { assetIds: [] }), []);
  assert.deepEqual(await read('get_wealth_timeline', { assetIds: ['not-an-id'] }), []);
});

test('the asset XIRR discounts its cash flows to zero', async () => {
  const rate = await read('get_asset_xirr', { id: asset.id });
  assert.equal(typeof rate, 'number');
  const now = new Date();
  const today = Date.UTC(now.getFullYear(), now.getMonth(), now.getDate());
  // Paid 1000 and 600, received 1300 for the sale and the 650 still held today.
  const flows = [[Date.UTC(2024, 0, 1), -1000], [Date.UTC(2024, 1, 1), -600], [Date.UTC(2024, 2, 1), 1300], [today, 650]];
  const npv = flows.reduce((sum, [day, amount]) => sum + amount / (1 + rate) ** ((day - flows[0][0]) / 864e5 / 365), 0);
  assert.ok(Math.abs(npv) < 0.01, `net present value ${npv} at the rate ${rate}`);
  assert.equal(await read('get_asset_xirr', { id: randomUUID() }), null);
});

test('the portfolio overview shows the holding, its card and its category', async () => {
  const overview = await read('get_portfolio_overview');
  assert.deepEqual(overview.categories,
    [{ id: category.id, institutionId: institution.id, name: category.name, sortOrder: 0 }]);

  assert.equal(overview.holdings.length, 1);
  const [holding] = overview.holdings;
  assert.deepEqual(
    [holding.id, holding.name, holding.institution, holding.category, holding.fullPath, holding.institutionId,
      holding.categoryId, holding.status, holding.nature, holding.risk, holding.latestSnapshotDate],
    [asset.id, asset.name, institution.name, category.name, 'Harbour Bank > Funds > Index fund', institution.id,
      category.id, 'Active', 'Asset', 'Medium', '2024-03-01']);
  near(holding.quantity, 5, 'quantity');
  near(holding.baseMarketValue, 650, 'baseMarketValue');
  near(holding.portfolioAllocationPct, 100, 'portfolioAllocationPct');

  assert.equal(overview.institutions.length, 1);
  const [card] = overview.institutions;
  assert.deepEqual([card.id, card.name, card.institutionType, card.assetCount, card.archivedCount, card.staleCount],
    [institution.id, institution.name, 'bank', 1, 0, 1]);
  near(card.netWorth, 650, 'netWorth');
  near(card.allocationPct, 100, 'allocationPct');
  near(overview.summary.overallXirr, Math.round(holding.xirr * 10000) / 10000, 'overallXirr');
  // Every valuation is older than the sparkline's window.
  assert.deepEqual(card.sparkline, []);
});

test('holders of dependants are not deleted', async () => {
  await refused('delete_asset', { id: asset.id }, '该资产已有历史快照记录，无法删除。请改为归档操作');
  await refused('delete_category', { id: category.id }, '请先移除或归档该类别下的所有资产后，再删除该类别');
  await refused('delete_institution', { id: institution.id }, '请先移除或归档该机构下的所有类别后，再删除该机构');
  assert.deepEqual(await read('get_institutions'), [institution]);
  assert.deepEqual(await read('get_categories', { institutionId: institution.id }), [category]);
  assert.equal((await read('get_asset', { id: asset.id })).name, asset.name);
});

test('malformed identifiers, dates and decimals are refused with the parsers\' texts', async () => {
  const cases = [
    ['get_asset', { id: 'not-a-uuid' }, badUuid],
    ['delete_category', { id: '' }, 'invalid length: expected length 32 for simple format, found 0'],
    ['get_asset_snapshots', { assetId: '0123-4567' }, 'invalid group count: expected 5, found 2'],
    ['delete_institution', { id: '0000000-0000-4000-8000-000000000000' },
      'invalid group length in group 0: expected 8, found 7'],
    ['upsert_snapshot', { input: { ...valuation(valuations[0]), asset_id: 'not-a-uuid' } }, `Invalid asset_id: ${badUuid}`],
    ['upsert_snapshot', { input: { ...valuation(valuations[0]), snapshot_date: '2024-13-01' } },
      'Invalid date: input is out of range'],
    ['upsert_snapshot', { input: { ...valuation(valuations[0]), snapshot_date: '2024/01/01' } },
      'Invalid date: input contains invalid characters'],
    ['upsert_snapshot', { input: { ...valuation(valuations[0]), snapshot_date: '2024-01-01T00:00' } },
      'Invalid date: trailing input'],
    ['upsert_snapshot', { input: { ...valuation(valuations[0]), quantity: 'ten' } },
      'Invalid quantity: Invalid decimal: unknown character'],
    ['upsert_snapshot', { input: { ...valuation(valuations[0]), unit_price: '1.2.3' } },
      'Invalid unit_price: Invalid decimal: two decimal points'],
    ['upsert_snapshot', { input: { ...valuation(valuations[0]), exchange_rate: '' } },
      'Invalid exchange_rate: Invalid decimal: empty'],
    ['add_life_event', { params: { event_date: '2024/03/01', title: 'Moved' } }, 'input contains invalid characters'],
    ['add_life_event', { params: { event_date: '', title: 'Moved' } }, 'premature end of input'],
  ];
  for (const [command, args, text] of cases) await refused(command, args, text);

  // None of them wrote anything.
  const history = await read('get_asset_snapshots', { assetId: asset.id });
  assert.deepEqual(history.map((s) => [s.snapshot_date, s.quantity]), [['2024-03-01', '5'], ['2024-02-01', '15'], ['2024-01-01', '10']]);
  assert.deepEqual(await read('list_life_events'), []);
});

test('a life event is added, listed and deleted', async () => {
  const event = await write('add_life_event', { params: { event_date: '2024-03-01', title: 'New job' } });
  assert.match(event.id, uuidV4);
  assert.deepEqual([event.event_date, event.title, event.description], ['2024-03-01', 'New job', null]);
  assert.equal(typeof event.created_at, 'string');
  assert.equal(event.updated_at, event.created_at);
  assert.deepEqual(await read('list_life_events'), [event]);

  assert.equal(await write('delete_life_event', { id: event.id.toUpperCase() }), null);
  assert.deepEqual(await read('list_life_events'), []);
});

test('the writes that emptied the hierarchy are each announced', async () => {
  // An unknown snapshot id deletes nothing and still counts as a write.
  assert.equal(await write('delete_snapshot', { snapshotId: randomUUID() }), null);
  const [newest, ...older] = await read('get_asset_snapshots', { assetId: asset.id });
  assert.equal(await write('delete_snapshot', { snapshotId: newest.id }), null);
  // The position steps back to the valuation before it.
  const back = await read('get_asset', { id: asset.id });
  assert.deepEqual([back.current_quantity, back.current_market_value, back.latest_snapshot_time, back.last_snapshot_time],
    [15, 1800, '2024-02-01', '2024-01-01']);
  for (const s of older) assert.equal(await write('delete_snapshot', { snapshotId: s.id }), null);
  // Without valuations the asset holds nothing and is archived.
  const emptied = await read('get_asset', { id: asset.id });
  assert.deepEqual([emptied.current_quantity, emptied.current_market_value, emptied.status], [0, 0, 'archived']);
  assert.equal(await write('delete_asset', { id: asset.id }), null);
  assert.equal(await write('delete_category', { id: category.id }), null);
  assert.equal(await write('delete_institution', { id: institution.id }), null);
  assert.deepEqual(await read('get_institutions'), []);
});
