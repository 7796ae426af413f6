// The snapshots page in Debian's chromium against the real zantel (web bridge), east of UTC, on the
// hand-made portfolio of portfolio_seed.mjs (six valuations, one of them two years old).
process.env.TZ = 'Asia/Shanghai';

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { browserFlows, call as callZantel, clickToEnter } from './harness.mjs';
import { daysAgo, makeAsset, seedPortfolio, value } from './portfolio_seed.mjs';

const ZONE = process.env.TZ;
const flows = browserFlows({ zone: ZONE, reducedMotion: 'reduce', viewport: { width: 1400, height: 1000 }, path: '/snapshots' });
let zantel;
let seeded;

const call = (command, args) => callZantel(zantel, command, args);

test.before(async () => {
  zantel = await flows.start();
  seeded = await seedPortfolio(call);
});

async function openSnapshots() {
  const page = await flows.open(zantel);
  await clickToEnter(page);
  await page.getByTestId('snapshot-stats').waitFor();
  return page;
}

// The colour `token` resolves to on the page, as the browser writes colours.
const tokenColour = (page, token) =>
  page.evaluate((name) => {
    const probe = document.createElement('span');
    probe.style.color = `var(${name})`;
    document.body.append(probe);
    const colour = getComputedStyle(probe).color;
    probe.remove();
    return colour;
  }, token);

const text = async (locator) => (await locator.textContent()).replace(/\s+/g, ' ').trim();
const rowOf = (page, name) => page.getByTestId('snapshot-row').filter({ hasText: name });

test('1Y hides the two-year-old valuation and MAX shows it; the tiles cover every valuation', async () => {
  const page = await openSnapshots();
  await page.getByTestId('snapshot-count').filter({ hasText: 'Total 5 records' }).waitFor();
  assert.equal(await page.getByTestId('snapshot-row').filter({ hasText: daysAgo(0, 2) }).count(), 0);
  await page.getByTestId('quick-range-MAX').click();
  await page.getByTestId('snapshot-count').filter({ hasText: 'Total 6 records' }).waitFor();
  await page.getByTestId('snapshot-row').filter({ hasText: daysAgo(0, 2) }).waitFor();

  // Month figures are the net worth then: 2,500 two years ago, 9,100 in the latest month.
  const months = new Set([daysAgo(0, 2), daysAgo(60), daysAgo(30), daysAgo(0)].map((date) => date.slice(0, 7))).size;
  const tile = (id) => text(page.getByTestId(id).getByTestId('metric-value'));
  assert.equal(await tile('stat-total'), '6');
  assert.equal(await tile('stat-months'), String(months));
  assert.equal(await tile('stat-latest'), '$9,100');
  assert.equal(await tile('stat-avg-change'), `$${Math.round(6600 / (months - 1)).toLocaleString('en')}`);
  await page.closeAll();
});

test('a row shows the local time it was recorded; a valuation is edited and deleted', async () => {
  const page = await openSnapshots();
  const [stored] = await call('get_asset_snapshots', { assetId: seeded.euro.id });
  const recorded = new Date(`${stored.created_at.replace(' ', 'T')}Z`);
  const local = recorded.toLocaleTimeString('en', { timeZone: ZONE }).replace(/\s+/g, ' ');
  const euroRow = rowOf(page, 'Euro Fund');
  assert.equal((await text(euroRow.getByTestId('snapshot-row-time'))).replace(/\s+/g, ' '), local);

  await euroRow.getByRole('button', { name: 'Edit' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByTestId('snapshot-quantity').fill('1200');
  await dialog.getByTestId('snapshot-save').click();
  await dialog.waitFor({ state: 'detached' });
  await euroRow.filter({ hasText: '1,200.00' }).waitFor();
  const [edited] = await call('get_asset_snapshots', { assetId: seeded.euro.id });
  assert.deepEqual([Number(edited.quantity), edited.exchange_rate, edited.snapshot_date], [1200, '1.1', daysAgo(30)]);

  await rowOf(page, 'Car Loan').getByRole('button', { name: 'Delete' }).click();
  await page.getByTestId('confirm-dialog').getByTestId('confirm-submit').click();
  await rowOf(page, 'Car Loan').waitFor({ state: 'detached' });
  assert.deepEqual(await call('get_asset_snapshots', { assetId: seeded.loan.id }), []);
  await page.closeAll();
});

test("a yen valuation shows its amounts with the yen's minor units and its rate with its significant digits", async () => {
  const yen = await makeAsset(call, seeded.category.id, { name: 'Tokyo Fund', currency: 'JPY' });
  await value(call, yen, daysAgo(10), '100', '1500.5', '0.0067');
  const page = await openSnapshots();
  const cells = await rowOf(page, 'Tokyo Fund').locator('td').allTextContents();
  // quantity, unit price, amount, currency, rate
  assert.deepEqual(cells.slice(2, 7), ['100.00', '1,500.5', '150,050', 'JPY', '0.0067']);
  await page.closeAll();
});

test('a life event is added, edited and deleted on the events tab', async () => {
  const page = await openSnapshots();
  await page.getByRole('tab', { name: 'Life Events' }).click();
  const rows = page.getByTestId('life-event-row');
  await rows.nth(1).waitFor();
  assert.deepEqual(await rows.locator('td:nth-child(2)').allTextContents(), ['New job', 'Bought a car']);

  await page.getByTestId('add-life-event').click();
  let dialog = page.getByRole('dialog');
  assert.equal(await dialog.locator('#event-date').inputValue(), daysAgo(0));
  await dialog.locator('#event-title').fill('Moved house');
  await dialog.getByTestId('life-event-save').click();
  await dialog.waitFor({ state: 'detached' });
  await rows.filter({ hasText: 'Moved house' }).waitFor();

  await rows.filter({ hasText: 'New job' }).getByRole('button', { name: 'Edit' }).click();
  dialog = page.getByRole('dialog');
  assert.equal(await dialog.locator('#event-title').inputValue(), 'New job');
  await dialog.locator('#event-title').fill('Promotion');
  await dialog.getByTestId('life-event-save').click();
  await dialog.waitFor({ state: 'detached' });
  await rows.filter({ hasText: 'Promotion' }).waitFor();

  await rows.filter({ hasText: 'Bought a car' }).getByRole('button', { name: 'Delete' }).click();
  await page.getByTestId('confirm-dialog').getByTestId('confirm-submit').click();
  await rows.filter({ hasText: 'Bought a car' }).waitFor({ state: 'detached' });
  const titles = (await call('list_life_events')).map((event) => event.title);
  assert.deepEqual(titles.sort(), ['Moved house', 'Promotion']);
  await page.closeAll();
});

test('the date picker marks its day in the page\'s primary colour, light and dark', async () => {
  for (const theme of ['light', 'dark']) {
    const page = await flows.open(zantel, { stored: { 'zantel-theme': theme } });
    await clickToEnter(page);
    await page.getByTestId('range-end').click();
    const selected = page.locator('.rdp-selected .rdp-day_button');
    await selected.waitFor();
    const border = await selected.evaluate((button) => getComputedStyle(button).borderTopColor);
    assert.equal(border, await tokenColour(page, '--color-primary'), theme);
    await page.closeAll();
  }
});
