// The dashboard and its movers in Debian's chromium against the real zantel (web bridge), east of
// UTC: the hand-made portfolio of portfolio_seed.mjs, and the sandbox seed entered through
// "Try Sandbox".
process.env.TZ = 'Asia/Shanghai';

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { waitForApplication } from './browser.mjs';
import { browserFlows, call, clickToEnter } from './harness.mjs';
import { daysAgo, EXPECTED, seedPortfolio } from './portfolio_seed.mjs';

const flows = browserFlows({ zone: process.env.TZ, reducedMotion: 'reduce', viewport: { width: 1400, height: 1000 } });

const callOn = (zantel) => (command, args) => call(zantel, command, args);

async function openDashboard(zantel) {
  const page = await flows.open(zantel);
  await clickToEnter(page);
  return page;
}

async function enter(page) {
  await waitForApplication(page);
  await clickToEnter(page);
}

const pathOf = (page) => {
  const url = new URL(page.url());
  url.searchParams.delete('token');
  return url.pathname + url.search;
};
const text = async (locator) => (await locator.textContent()).replace(/\s+/g, ' ').trim();

test('net worth, debt ratio and the high-risk alert; the high slice opens the assets filtered to it', async () => {
  const zantel = await flows.start();
  await seedPortfolio(callOn(zantel));
  const page = await openDashboard(zantel);

  await page.getByTestId('net-worth-value').filter({ hasText: EXPECTED.netWorth }).waitFor();
  assert.match(await text(page.getByTestId('greeting')), /^(Burning the midnight oil|Good (morning|afternoon|evening)), User$/);
  assert.equal(await page.getByTestId('ring-gauge').getAttribute('aria-label'), `Debt Ratio: ${EXPECTED.debtRatio}`);
  await page.getByTestId('high-risk-alert').filter({ hasText: 'High Risk Exposure' }).waitFor();
  // MAX: from 2,500 two years ago to 9,100 today, once the timeline is in
  await page.getByTestId('change-pill').filter({ hasText: '+$6,600.00' }).waitFor();
  assert.equal(await text(page.getByTestId('change-pill')), '+$6,600.00(+264.00%)');

  // the slice's box centre may lie in the donut's hole, so the click goes to the slice itself
  await page.getByTestId('risk-distribution').getByTestId('slice-high').dispatchEvent('click');
  await page.waitForURL((url) => url.pathname === '/assets');
  assert.equal(pathOf(page), '/assets?risk=high');
  await page.closeAll();
});

test('a click on the chart adds an event on that point; privacy hides amounts and axis labels only', async () => {
  const zantel = await flows.start();
  await seedPortfolio(callOn(zantel));
  const page = await openDashboard(zantel);
  const hero = page.getByTestId('net-worth-hero');

  // 1Y: the points 60 and 30 days ago and today; both events are drawn (the second one between two points)
  await hero.getByTestId('range-1Y').click();
  const markers = hero.getByTestId('event-marker');
  await markers.nth(1).waitFor();
  assert.equal(await markers.count(), 2);

  const chart = hero.getByTestId('net-worth-chart').locator('.recharts-surface');
  const box = await chart.boundingBox();
  // the middle point (30 days ago) sits half-way across the plot, right of the 56 px value axis
  const x = box.x + 56 + (box.width - 56 - 8) / 2;
  const y = box.y + box.height / 3;
  await page.mouse.move(x, y);
  await hero.getByTestId('chart-tooltip').filter({ hasText: daysAgo(30) }).waitFor();
  await page.mouse.click(x, y);
  const dialog = page.getByRole('dialog');
  assert.equal(await dialog.locator('#event-date').inputValue(), daysAgo(30));
  await dialog.locator('#event-title').fill('Promotion party');
  await dialog.getByTestId('life-event-save').click();
  await dialog.waitFor({ state: 'detached' });
  await markers.nth(2).waitFor();
  await page.getByTestId('milestones-card').getByTestId('milestone').filter({ hasText: 'Promotion party' }).waitFor();

  const axisLabels = hero.locator('.recharts-yAxis-tick-labels .recharts-cartesian-axis-tick-value');
  const labels = await axisLabels.allTextContents();
  assert.ok(labels.length > 0 && labels.every((label) => /^\$\d/.test(label)), labels.join('|'));
  await page.getByTestId('privacy-toggle').click();
  await page.getByTestId('net-worth-value').filter({ hasText: '$****' }).waitFor();
  // the value axis keeps its ticks but shows no amount
  assert.ok((await hero.locator('.recharts-yAxis .recharts-cartesian-axis-tick').count()) > 0);
  assert.deepEqual((await axisLabels.allTextContents()).filter((label) => label.trim() !== ''), []);
  assert.equal(await page.getByTestId('ring-gauge').getAttribute('aria-label'), `Debt Ratio: ${EXPECTED.debtRatio}`);
  assert.match(await text(page.getByTestId('change-pill')), /^\+\$\*\*\*\*\(\+\d+\.\d\d%\)$/);
  const legend = await text(page.getByTestId('risk-distribution').getByTestId('legend-high'));
  assert.match(legend, /63\.1%/);
  await page.closeAll();
});

test('a hovered marker still edits its event; the date axis spaces points by their dates', async () => {
  const zantel = await flows.start();
  const { events } = await seedPortfolio(callOn(zantel));
  const page = await openDashboard(zantel);
  const hero = page.getByTestId('net-worth-hero');
  const marker = hero.locator(`[data-testid="event-marker"][data-event-id="${events.car.id}"]`);
  await marker.waitFor();

  // MAX: points two years ago, 60 and 30 days ago and today. On a time scale the car's point (60 days
  // ago) lies 670/730 of the way across the plot, not a third of it as one step of four would put it.
  const plot = await hero.locator('.recharts-cartesian-grid').boundingBox();
  const spot = await marker.boundingBox();
  const share = (spot.x + spot.width / 2 - plot.x) / plot.width;
  assert.ok(Math.abs(share - 670 / 730) < 0.03, `marker at ${share.toFixed(3)} of the plot`);

  // The pointer rests on the marker first (the chart's highlight dot comes to the same spot), then clicks.
  await marker.hover();
  await hero.getByTestId('chart-tooltip').filter({ hasText: 'Bought a car' }).waitFor();
  await page.mouse.down();
  await page.mouse.up();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('heading', { name: 'Edit Life Event' }).waitFor();
  assert.equal(await dialog.locator('#event-title').inputValue(), 'Bought a car');
  assert.equal(await dialog.locator('#event-date').inputValue(), daysAgo(60));
  await page.closeAll();
});

test('movers on the sandbox seed: twelve rows, show all, winners, density kept across a reload, a row opens its asset', async () => {
  const zantel = await flows.start();
  await call(zantel, 'set_base_currency', { currency: 'USD' });
  const page = await openDashboard(zantel);
  // the empty panel points at its buttons where they are: below its text
  const said = await page.getByText('No institutions added yet. Click the button below to get started.').boundingBox();
  const button = await page.getByTestId('try-sandbox').boundingBox();
  assert.ok(button.y > said.y + said.height);
  await page.getByTestId('try-sandbox').click();
  await page.waitForEvent('load');
  await enter(page);

  const movers = page.getByTestId('top-movers');
  const rows = movers.getByTestId('mover-row');
  await rows.nth(11).waitFor();
  assert.equal(await rows.count(), 12);
  const toggle = movers.getByTestId('movers-toggle');
  assert.equal(await text(toggle), 'Show all 14');

  await toggle.click();
  const list = movers.locator('[data-testid="movers-list"][data-virtual]');
  await list.waitFor();
  assert.equal((await list.boundingBox()).height, 560);
  await list.evaluate((element) => element.scrollTo(0, element.scrollHeight));
  await list.getByText('14', { exact: true }).waitFor();
  assert.equal(await text(toggle), 'Collapse');

  await movers.getByRole('tab', { name: 'Top 5 Winners' }).click();
  assert.ok((await rows.count()) <= 5);
  assert.equal(await toggle.count(), 0);
  const deltas = await rows.getByTestId('mover-pnl').allTextContents();
  assert.ok(deltas.every((delta) => delta.startsWith('+')), deltas.join('|'));

  await movers.getByTestId('movers-density').click();
  assert.equal(await movers.getByTestId('movers-density').getAttribute('data-density'), 'compact');
  await page.reload();
  await enter(page);
  await movers.getByTestId('mover-row').first().waitFor();
  assert.equal(await movers.getByTestId('movers-density').getAttribute('data-density'), 'compact');

  const first = movers.getByTestId('mover-row').first();
  const name = (await first.locator('[title]').first().getAttribute('title')).trim();
  await first.click();
  await page.waitForURL((url) => url.pathname.startsWith('/assets/'));
  await page.getByTestId('asset-detail').getByRole('heading', { name }).waitFor();
  await page.closeAll();
});

test('while the next screen\'s code is still on its way, the dashboard stays in place of an empty screen', async () => {
  const zantel = await flows.start();
  await seedPortfolio(callOn(zantel));
  const page = await openDashboard(zantel);
  await page.getByTestId('net-worth-value').filter({ hasText: EXPECTED.netWorth }).waitFor();
  let release;
  const held = new Promise((resolve) => (release = resolve));
  let asked;
  const requested = new Promise((resolve) => (asked = resolve));
  await page.route('**/assets/SnapshotsPage-*.js', async (route) => {
    asked();
    await held;
    await route.continue();
  });
  await page.locator('[data-nav-href="/snapshots"]').click();
  await requested;
  await page.waitForURL((url) => url.pathname === '/snapshots');
  assert.ok(await page.getByTestId('net-worth-hero').isVisible(), 'the dashboard went before the next screen could show');
  release();
  await page.getByTestId('snapshot-stats').waitFor();
  assert.equal(await page.getByTestId('net-worth-hero').count(), 0);
  await page.closeAll();
});

test('the screens beneath the page-load lock are built while it stands: its click shows the dashboard with its figures', async () => {
  const zantel = await flows.start();
  await seedPortfolio(callOn(zantel));
  const page = await flows.open(zantel);
  const enterButton = page.getByTestId('lock-screen').getByRole('button', { name: 'Click to Enter' });
  await enterButton.waitFor();
  // Laid out but not shown until the unlock.
  await page.getByTestId('net-worth-value').filter({ hasText: EXPECTED.netWorth }).waitFor({ state: 'attached' });
  await page.getByTestId('top-movers').getByTestId('mover-row').first().waitFor({ state: 'attached' });
  assert.equal(await page.getByTestId('dashboard').isVisible(), false);
  assert.ok(await enterButton.isVisible(), 'the lock went away by itself');
  await clickToEnter(page);
  assert.ok(await page.getByTestId('net-worth-value').filter({ hasText: EXPECTED.netWorth }).isVisible());
  assert.equal(await page.getByTestId('dashboard-skeleton').count(), 0);
  await page.closeAll();
});
