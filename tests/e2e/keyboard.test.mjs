// The main flows without a mouse, in Debian's chromium against the real zantel (web bridge, throw-away
// data folder, base currency USD): only Tab, Shift+Tab, Enter, Space, Escape, the arrow keys and typed
// text, each step checked on the screen or in the stored data.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { browserFlows, call as callZantel, lockScreen } from './harness.mjs';
import { daysAgo } from './portfolio_seed.mjs';

const flows = browserFlows({ reducedMotion: 'reduce' });

const toast = (page, text) => page.locator('[data-sonner-toast]').filter({ hasText: text });
const focused = (locator) => locator.evaluate((element) => element === document.activeElement);

// Presses Tab (Shift+Tab with `back`) until `target` has the focus; fails when `presses` do not get there.
async function tabTo(page, target, { back = false, presses = 80 } = {}) {
  await target.waitFor();
  for (let press = 0; press < presses; press += 1) {
    await page.keyboard.press(back ? 'Shift+Tab' : 'Tab');
    if (await focused(target)) return;
  }
  const at = await page.evaluate(() => document.activeElement?.outerHTML.slice(0, 200));
  assert.fail(`${presses} presses of ${back ? 'Shift+Tab' : 'Tab'} do not reach ${target}; the focus is on ${at}`);
}

// Types a date into the focused date field, segment by segment as the English (US) page shows it.
async function typeDate(page, isoDate) {
  const [year, month, day] = isoDate.split('-');
  await page.keyboard.type(`${month}${day}${year}`);
}

test('keyboard only: an institution, a category, an asset, a valuation, a sale with its proceeds, a setting', async () => {
  const zantel = await flows.start();
  const call = (command, args) => callZantel(zantel, command, args);
  await call('set_base_currency', { currency: 'USD' });
  const page = await flows.open(zantel, { path: '/' });

  // The lock screen's button has the focus from the start.
  const enter = lockScreen(page).getByRole('button', { name: 'Click to Enter' });
  await enter.waitFor();
  assert.equal(await focused(enter), true);
  await page.keyboard.press('Enter');
  await lockScreen(page).waitFor({ state: 'detached' });

  // to the assets screen through the navigation
  await tabTo(page, page.getByTestId('sidebar-nav').getByRole('button', { name: 'Assets' }));
  await page.keyboard.press('Enter');
  await page.waitForURL((url) => url.pathname === '/assets');

  // an institution
  await tabTo(page, page.getByRole('button', { name: 'Add Institution' }).first());
  await page.keyboard.press('Enter');
  const institutionName = page.getByTestId('inst-name-input');
  await institutionName.waitFor();
  assert.equal(await focused(institutionName), true);
  await page.keyboard.type('Harbour Bank');
  await tabTo(page, page.getByTestId('inst-submit'));
  await page.keyboard.press('Enter');
  await toast(page, 'Institution created').waitFor();
  const [institution] = await call('get_institutions');
  assert.equal(institution.name, 'Harbour Bank');

  // its page, and a category there
  // the tile is a button: Space opens it as Enter does
  await tabTo(page, page.locator('[data-testid="institution-card"][data-institution="Harbour Bank"]'));
  await page.keyboard.press('Space');
  await page.waitForURL((url) => url.pathname === `/assets/institutions/${institution.id}`);
  await tabTo(page, page.getByTestId('institution-add-category'));
  await page.keyboard.press('Space');
  await page.getByTestId('cat-name-input').waitFor();
  await page.keyboard.type('Cash');
  await tabTo(page, page.getByTestId('cat-submit'));
  await page.keyboard.press('Enter');
  await toast(page, 'Category created').waitFor();
  const [category] = await call('get_categories', { institutionId: institution.id });
  assert.equal(category.name, 'Cash');

  // an asset in it, of high risk (the risk chosen with the arrow keys)
  await tabTo(page, page.getByTestId('institution-add-asset'));
  await page.keyboard.press('Enter');
  await page.getByTestId('asset-name-input').waitFor();
  await page.keyboard.type('Savings');
  const risk = page.locator('#asset-risk');
  await tabTo(page, risk);
  const risks = await risk.locator('option').evaluateAll((options) => options.map((option) => option.value));
  const fromRisk = risks.indexOf(await risk.inputValue());
  for (let step = fromRisk; step < risks.indexOf('high'); step += 1) await page.keyboard.press('ArrowDown');
  assert.equal(await risk.inputValue(), 'high');
  await tabTo(page, page.getByTestId('asset-submit'));
  await page.keyboard.press('Enter');
  await toast(page, 'Asset created').waitFor();
  const [asset] = await call('get_all_assets');
  assert.deepEqual([asset.name, asset.category_id, asset.risk], ['Savings', category.id, 'high']);

  // its page: a valuation five days ago, 10 at 50
  const row = page.locator('[data-testid="asset-row"][data-asset="Savings"]').getByRole('button').first();
  await tabTo(page, row);
  await page.keyboard.press('Enter');
  await page.waitForURL((url) => url.pathname === `/assets/${asset.id}`);
  const form = page.getByTestId('snapshot-form');
  await tabTo(page, form.getByTestId('snapshot-date'));
  await typeDate(page, daysAgo(5));
  assert.equal(await form.getByTestId('snapshot-date').inputValue(), daysAgo(5));
  await tabTo(page, form.getByTestId('snapshot-quantity'));
  await page.keyboard.type('10');
  await tabTo(page, form.getByTestId('snapshot-unit-price'));
  await page.keyboard.type('50');
  await tabTo(page, form.getByTestId('snapshot-save'));
  await page.keyboard.press('Enter');
  await page.getByTestId('snapshot-history-row').first().waitFor();
  const valued = await call('get_asset_snapshots', { assetId: asset.id });
  assert.deepEqual(valued.map((s) => [s.snapshot_date, Number(s.quantity), Number(s.unit_price)]), [[daysAgo(5), 10, 50]]);

  // sold out today for 650: quantity 0 asks for the proceeds
  // back to the date: Shift+Tab lands on its last part, so step out before it and in at its first
  const date = form.getByTestId('snapshot-date');
  await tabTo(page, date, { back: true });
  while (await focused(date)) await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('Tab');
  await typeDate(page, daysAgo(0));
  assert.equal(await date.inputValue(), daysAgo(0));
  await tabTo(page, form.getByTestId('snapshot-quantity'));
  await page.keyboard.press('Control+A');
  await page.keyboard.type('0');
  await tabTo(page, form.getByTestId('snapshot-save'));
  await page.keyboard.press('Enter');
  const proceeds = page.locator('#liquidation-amount');
  await proceeds.waitFor();
  assert.equal(await focused(proceeds), true);
  await page.keyboard.type('650');
  await page.keyboard.press('Enter');
  await page.getByTestId('liquidation-modal').waitFor({ state: 'detached' });
  const sold = await call('get_asset_snapshots', { assetId: asset.id });
  assert.deepEqual(
    sold.map((s) => [s.snapshot_date, Number(s.quantity), Number(s.unit_price)]),
    [[daysAgo(0), 0, 65], [daysAgo(5), 10, 50]],
  );

  // a setting: the dark theme, kept for the next start
  await tabTo(page, page.getByTestId('sidebar-nav').getByRole('button', { name: 'Settings' }), { back: true });
  await page.keyboard.press('Enter');
  await page.waitForURL((url) => url.pathname === '/settings');
  await tabTo(page, page.getByTestId('theme-dark'));
  await page.keyboard.press('Space');
  await page.waitForFunction(() => document.documentElement.classList.contains('dark'));
  assert.equal(await page.evaluate(() => localStorage.getItem('zantel-theme')), 'dark');
  assert.equal(await page.getByTestId('theme-dark').getAttribute('aria-pressed'), 'true');

  // the tabs of the settings move with the arrow keys
  await tabTo(page, page.getByRole('tab', { name: 'General' }), { back: true });
  await page.keyboard.press('ArrowRight');
  await page.waitForURL((url) => url.search === '?tab=data');
  await page.getByTestId('backup-card').waitFor();
  await page.closeAll();
});
