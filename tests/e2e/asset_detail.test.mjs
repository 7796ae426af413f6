// The asset detail page in Debian's chromium against the real zantel (web bridge), east of UTC
// early in the local morning, on the hand-made portfolio of portfolio_seed.mjs.
process.env.TZ = 'Asia/Shanghai';

import assert from 'node:assert/strict';
import http from 'node:http';
import { test } from 'node:test';

import { holdCalls } from './browser.mjs';
import { browserFlows, call as callZantel, clickToEnter } from './harness.mjs';
import { daysAgo, makeAsset, seedPortfolio, value } from './portfolio_seed.mjs';

const flows = browserFlows({ zone: process.env.TZ, reducedMotion: 'reduce', viewport: { width: 1400, height: 1000 } });

// A loopback rate service that is down until `up()` and then answers every base with `rates`.
async function rateService(rates) {
  const server = http.createServer((_, response) => {
    response.setHeader('Content-Type', 'application/json');
    response.end(JSON.stringify({ result: 'success', rates }));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return {
    url: `http://127.0.0.1:${port}`,
    up: () => new Promise((resolve) => server.listen(port, '127.0.0.1', resolve)),
    stop: () => new Promise((resolve) => (server.listening ? server.close(resolve) : resolve())),
  };
}

let zantel;
let rates;
let seeded;
const call = (command, args) => callZantel(zantel, command, args);

test.before(async () => {
  rates = await rateService({ USD: 1.25 });
  zantel = await flows.start({ env: { ZANTEL_RATE_SERVICE_URL: rates.url } });
  seeded = await seedPortfolio(call);
});

test.after(() => rates?.stop());

// 07:30 local today: the UTC calendar still shows yesterday.
function localMorning() {
  const [year, month, day] = daysAgo(0).split('-').map(Number);
  return new Date(Date.UTC(year, month - 1, day, 7, 30) - 8 * 3600_000);
}

async function openAsset(asset) {
  const page = await flows.open(zantel, { path: `/assets/${asset.id}`, fixedTime: localMorning() });
  page.on('dialog', (dialog) => dialog.accept());
  await clickToEnter(page);
  await page.getByTestId('snapshot-form').waitFor();
  return page;
}

const freshAsset = (name) => makeAsset(call, seeded.category.id, { name });

test('a typed sum is previewed, derives the quantity and is saved into the history on the local day', async () => {
  const asset = await freshAsset('Fresh Note');
  const page = await openAsset(asset);
  const form = page.getByTestId('snapshot-form');
  assert.equal(await form.getByTestId('snapshot-date').inputValue(), daysAgo(0));
  assert.equal(await form.getByTestId('snapshot-unit-price').inputValue(), '1');

  await form.getByTestId('snapshot-market-value').fill('500+300*2');
  await page.getByTestId('snapshot-market-value-preview').filter({ hasText: '= 1,100' }).waitFor();
  assert.equal(await form.getByTestId('snapshot-quantity').inputValue(), '1100');
  assert.equal(await form.getByTestId('snapshot-quantity').getAttribute('data-derived'), 'true');

  await form.getByTestId('snapshot-save').click();
  const row = page.getByTestId('snapshot-history-row').first();
  await row.filter({ hasText: '1,100' }).waitFor();
  assert.match(await row.textContent(), new RegExp(daysAgo(0)));
  assert.equal(await form.getByTestId('snapshot-quantity').inputValue(), '');
  const header = await page.getByTestId('snapshot-history').locator('th').allTextContents();
  assert.ok(header.includes('Base (USD)'), header.join(' | '));
  const stored = await call('get_asset_snapshots', { assetId: asset.id });
  assert.deepEqual(
    stored.map((s) => [s.snapshot_date, Number(s.quantity), Number(s.unit_price)]),
    [[daysAgo(0), 1100, 1]],
  );
  await page.closeAll();
});

test('a change above 30 % of the latest amount is flagged, 30 % is not; quantity 0 asks for the proceeds', async () => {
  const asset = await freshAsset('Term Deposit');
  await value(call, asset, daysAgo(10), '1000', '1');
  const page = await openAsset(asset);
  const form = page.getByTestId('snapshot-form');
  await form.getByTestId('snapshot-previous-value').filter({ hasText: '1,000' }).waitFor();
  assert.equal(await form.getByTestId('snapshot-quantity').inputValue(), '1000');

  await form.getByTestId('snapshot-quantity').fill('1301');
  const message = form.getByTestId('snapshot-message');
  await message.filter({ hasText: 'Change of 30.1%: previous 1,000 → current 1,301' }).waitFor();
  await form.getByTestId('snapshot-quantity').fill('1300');
  await message.waitFor({ state: 'detached' });

  await form.getByTestId('snapshot-quantity').fill('0');
  await form.getByTestId('snapshot-save').click();
  const dialog = page.getByTestId('liquidation-modal');
  await dialog.locator('#liquidation-amount').fill('1500');
  await dialog.getByRole('button', { name: 'Confirm' }).click();
  await dialog.waitFor({ state: 'detached' });
  const latest = await call('get_latest_snapshot_for_asset', { assetId: asset.id });
  assert.deepEqual([latest.snapshot_date, Number(latest.quantity), Number(latest.unit_price)], [daysAgo(0), 0, 1.5]);

  // Archived, the card becomes the liquidation report and offers the settlement at the sale amount.
  const stored = await call('get_asset', { id: asset.id });
  await call('update_asset', { asset: { ...stored, status: 'archived' } });
  await page.reload();
  await page.getByTestId('lock-screen').getByRole('button', { name: 'Click to Enter' }).click();
  await page.getByTestId('edit-settlement').click();
  // The dialog fills its field once it has opened.
  await page.waitForFunction(() => document.querySelector('#liquidation-amount')?.value === '1500');
  await page.closeAll();
});

test('a position opened and sold out in one visit asks for the proceeds and records the sale', async () => {
  const asset = await freshAsset('Short Trade');
  const page = await openAsset(asset);
  const form = page.getByTestId('snapshot-form');
  await form.getByTestId('snapshot-date').fill(daysAgo(5));
  await form.getByTestId('snapshot-quantity').fill('10');
  await form.getByTestId('snapshot-unit-price').fill('50');
  await form.getByTestId('snapshot-save').click();
  await page.getByTestId('snapshot-history-row').first().waitFor();

  await form.getByTestId('snapshot-date').fill(daysAgo(0));
  await form.getByTestId('snapshot-quantity').fill('0');
  await form.getByTestId('snapshot-save').click();
  const dialog = page.getByTestId('liquidation-modal');
  await dialog.locator('#liquidation-amount').fill('650');
  await dialog.getByRole('button', { name: 'Confirm' }).click();
  await dialog.waitFor({ state: 'detached' });
  const stored = await call('get_asset_snapshots', { assetId: asset.id });
  assert.deepEqual(
    stored.map((s) => [s.snapshot_date, Number(s.quantity), Number(s.unit_price)]),
    [[daysAgo(0), 0, 65], [daysAgo(5), 10, 50]],
  );
  await page.closeAll();
});

test('Fetch Rate shows the failure while the rate service is down and the rate once it answers', async () => {
  const page = await openAsset(seeded.euro);
  const form = page.getByTestId('snapshot-form');
  assert.equal(await form.getByTestId('snapshot-rate').inputValue(), '1.1');
  await form.getByTestId('snapshot-fetch-rate').click();
  await form.getByTestId('snapshot-message').filter({ hasText: 'Failed to fetch exchange rate. Check your network and try again.' }).waitFor();
  assert.equal(await form.getByTestId('snapshot-rate').inputValue(), '1.1');

  await rates.up();
  await form.getByTestId('snapshot-fetch-rate').click();
  await page.waitForFunction(() => document.querySelector('[data-testid="snapshot-rate"]').value === '1.25');
  assert.equal(await form.getByTestId('snapshot-message').count(), 0);
  await page.closeAll();
});

// A slow processor: React's work after each answer and commit lands between a person's keys.
async function slowProcessor(page) {
  const session = await page.context().newCDPSession(page);
  await session.send('Emulation.setCPUThrottlingRate', { rate: 6 });
}

// Types into the field with the given test id through the keyboard, one key every 15 ms.
async function typeInto(page, testId, text) {
  await page.getByTestId(testId).focus();
  await page.keyboard.press('Control+A');
  await page.keyboard.type(text, { delay: 15 });
}

test('what is typed on a slow processor is kept: proceeds, a late take-over, a save under way', async () => {
  const asset = await freshAsset('Quick Typist');
  await value(call, asset, daysAgo(5), '10', '50');
  const page = await openAsset(asset);
  await slowProcessor(page);
  const form = page.getByTestId('snapshot-form');
  await form.getByTestId('snapshot-previous-value').waitFor();

  await typeInto(page, 'snapshot-quantity', '0');
  await page.getByTestId('snapshot-save').focus();
  await page.keyboard.press('Enter');
  // the field takes the focus as the dialog shows, and the keys go on at once
  await page.locator('#liquidation-amount').waitFor();
  await page.keyboard.type('650', { delay: 15 });
  await page.keyboard.press('Enter');
  await page.getByTestId('liquidation-modal').waitFor({ state: 'detached' });
  const sold = await call('get_latest_snapshot_for_asset', { assetId: asset.id });
  assert.deepEqual([Number(sold.quantity), Number(sold.unit_price)], [0, 65]);

  // Opened afresh while the latest valuation is held back: what is typed meanwhile stays.
  await value(call, asset, daysAgo(0), '10', '500');
  const releaseLatest = await holdCalls(page, 'get_latest_snapshot_for_asset');
  await page.evaluate((path) => {
    history.pushState(null, '', path);
    dispatchEvent(new PopStateEvent('popstate'));
  }, '/assets');
  await page.getByTestId('snapshot-form').waitFor({ state: 'detached' });
  await page.evaluate((path) => {
    history.pushState(null, '', path);
    dispatchEvent(new PopStateEvent('popstate'));
  }, `/assets/${asset.id}`);
  await typeInto(page, 'snapshot-quantity', '4');
  await typeInto(page, 'snapshot-unit-price', '80');
  releaseLatest();
  await form.getByTestId('snapshot-previous-value').waitFor();
  await page.unroute('**/ipc/get_latest_snapshot_for_asset');
  const fields = () =>
    Promise.all(['snapshot-quantity', 'snapshot-unit-price', 'snapshot-market-value', 'snapshot-note'].map((id) => form.getByTestId(id).inputValue()));
  assert.deepEqual(await fields(), ['4', '80', '320', '']);

  // Typed while the save runs: kept, and only what was saved starts over.
  const releaseSave = await holdCalls(page, 'upsert_snapshot');
  await page.getByTestId('snapshot-save').focus();
  await page.keyboard.press('Enter');
  await page.getByTestId('snapshot-save').filter({ hasText: 'Saving...' }).waitFor();
  await typeInto(page, 'snapshot-note', 'typed while saving');
  releaseSave();
  await page.waitForFunction(() => document.querySelector('[data-testid="snapshot-quantity"]').value === '');
  assert.deepEqual(await fields(), ['', '1', '', 'typed while saving']);
  await page.closeAll();
});

test('the form stays where it is when the trend chart appears above it after the second valuation', async () => {
  const asset = await freshAsset('Steady Form');
  await value(call, asset, daysAgo(5), '10', '50');
  const page = await openAsset(asset);
  const form = page.getByTestId('snapshot-form');
  await form.getByTestId('snapshot-previous-value').waitFor();
  const quantity = form.getByTestId('snapshot-quantity');
  await quantity.hover();
  await typeInto(page, 'snapshot-quantity', '12');
  const before = (await quantity.boundingBox()).y;
  await page.getByTestId('snapshot-save').focus();
  await page.keyboard.press('Enter');
  await page.getByTestId('asset-performance').getByText('Market Value Trend').waitFor();
  await page.getByTestId('snapshot-history-row').nth(1).waitFor();
  // the chart is 257 px high; a few pixels of a second growth in the same frames may pass
  assert.ok(Math.abs((await quantity.boundingBox()).y - before) <= 16, `moved from ${before} to ${(await quantity.boundingBox()).y}`);
  await page.closeAll();
});
