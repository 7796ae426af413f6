// The shell, the start-up gate and the lock screen in Debian's chromium against the real zantel
// (web bridge). Each flow starts zantel on a throw-away data folder of its own and runs in English.
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import http from 'node:http';
import { test } from 'node:test';

import { holdCalls } from './browser.mjs';
import { browserFlows, call, clickToEnter, lockScreen } from './harness.mjs';

// SHA-256 of "open sesame": the older plain-digest form of the lock password.
const OPEN_SESAME = '41ef4bb0b23661e66301aac36066912dac037827b4ae63a7b1165a5aa93ed4eb';

const flows = browserFlows();

// zantel on a fresh data folder, with the given settings and base currency stored first.
async function startFlow({ settings = null, baseCurrency = null, env = {} } = {}) {
  const zantel = await flows.start({ env });
  if (settings) {
    const record = { webdav: null, biometrics_enabled: false, app_lock_enabled: false, app_lock_password: null };
    await call(zantel, 'save_settings', { settings: { ...record, ...settings } });
  }
  if (baseCurrency) await call(zantel, 'set_base_currency', { currency: baseCurrency });
  return zantel;
}

// One institution with one category holding assets of the given names, each worth `value`.
async function seedHolding(zantel, { institutionName, assetName, assetNames = [assetName], value }) {
  const institution = {
    id: randomUUID(), name: institutionName, institution_type: 'bank', icon: null, sort_order: 0, is_visible: true,
  };
  const category = { id: randomUUID(), institution_id: institution.id, name: 'Cash', sort_order: 0 };
  await call(zantel, 'create_institution', { institution });
  await call(zantel, 'create_category', { category });
  const assets = [];
  for (const name of assetNames) {
    const asset = {
      id: randomUUID(), category_id: category.id, name, currency: 'USD',
      current_quantity: 1, current_unit_price: value, current_market_value: value, current_base_market_value: value,
      status: 'active', nature: 'asset', liquidity: 'very_high', risk: 'low', tags: [],
      adjusted_cost_basis: value, adjusted_cost_basis_base: value,
    };
    await call(zantel, 'create_asset', { asset });
    assets.push(asset);
  }
  return { institution, category, asset: assets[0], assets };
}

// A browser tab has no window to minimise, maximise or close: none of those buttons is drawn.
async function assertNoWindowButtons(page, screen) {
  for (const name of ['Minimize', 'Maximize', 'Close']) {
    assert.equal(await page.getByRole('button', { name, exact: true }).count(), 0, `${screen}: ${name}`);
  }
}

test('first run without a lock: the set-up, then the shell unlocked; a reload meets the lock screen', async () => {
  const zantel = await startFlow();
  const page = await flows.open(zantel);
  assert.equal(await lockScreen(page).count(), 0);
  await page.locator('#currency-setup-title').waitFor();
  await assertNoWindowButtons(page, 'currency set-up');
  assert.equal(await page.getByTestId('currency-setup-list').getByRole('button').count(), 15);
  await page.getByRole('button', { name: /EUR/ }).click();
  await page.getByRole('button', { name: 'Confirm Selection' }).click();
  await page.getByTestId('topbar').waitFor();
  assert.equal(await lockScreen(page).count(), 0);
  assert.equal(await call(zantel, 'get_base_currency'), 'EUR');
  assert.equal(await page.getByTestId('sidebar-base-currency').textContent(), '€ EUR');
  await assertNoWindowButtons(page, 'top bar');

  await page.reload();
  await lockScreen(page).getByText('App is locked. No security measures are configured.').waitFor();
  await lockScreen(page).getByText('Version 0.6.0').waitFor();
  const enter = lockScreen(page).getByRole('button', { name: 'Click to Enter' });
  assert.equal(await enter.evaluate((button) => button === document.activeElement), true);
  await assertNoWindowButtons(page, 'lock screen');
  await enter.click();
  await lockScreen(page).waitFor({ state: 'detached' });
  await page.closeAll();
});

test('password lock: focus, refusals, the salted upgrade, a failing settings read and biometrics', async () => {
  const zantel = await startFlow({ settings: { app_lock_enabled: true, app_lock_password: OPEN_SESAME }, baseCurrency: 'USD' });
  const page = await flows.open(zantel);
  const field = lockScreen(page).getByPlaceholder('Password');
  await field.waitFor();
  assert.equal(await field.evaluate((input) => input === document.activeElement), true);
  assert.equal(await lockScreen(page).getByRole('button', { name: 'Confirm' }).isDisabled(), true);
  // the layout beneath cannot be reached while locked
  assert.equal(await page.getByTestId('topbar').evaluate((bar) => bar.closest('[inert]') !== null), true);

  await field.fill('open says me');
  await field.press('Enter');
  await lockScreen(page).getByText('Incorrect password.').waitFor();
  assert.equal(await field.inputValue(), '');

  await field.fill('open sesame');
  await field.press('Enter');
  await lockScreen(page).waitFor({ state: 'detached' });
  const upgraded = async () => (await call(zantel, 'get_settings')).app_lock_password;
  for (let i = 0; i < 50 && (await upgraded()) === OPEN_SESAME; i++) await page.waitForTimeout(100);
  assert.match(await upgraded(), /^pbkdf2-sha256\$600000\$/);

  await page.reload();
  await lockScreen(page).getByPlaceholder('Password').fill('open sesame');
  await lockScreen(page).getByPlaceholder('Password').press('Enter');
  await lockScreen(page).waitFor({ state: 'detached' });

  // The lock's own settings read fails (the gate's first read passes): locked, with the error and Retry.
  let reads = 0;
  await page.route('**/ipc/get_settings', (route) =>
    ++reads === 2 ? route.fulfill({ status: 400, contentType: 'application/json', body: '"Failed to read settings file"' }) : route.continue(),
  );
  await page.reload();
  await lockScreen(page).getByRole('alert').getByText('Failed to read settings file').waitFor();
  await lockScreen(page).getByRole('button', { name: 'Retry' }).click();
  await lockScreen(page).getByPlaceholder('Password').waitFor();
  await page.unroute('**/ipc/get_settings');

  // No biometric facility here: with the password lock it stays locked, alone it opens.
  const settings = await call(zantel, 'get_settings');
  await call(zantel, 'save_settings', { settings: { ...settings, biometrics_enabled: true } });
  await page.reload();
  await lockScreen(page).getByRole('button', { name: 'Unlock with Biometrics' }).waitFor();
  await page.waitForTimeout(400);
  assert.equal(await lockScreen(page).getByPlaceholder('Password').count(), 1);

  await call(zantel, 'save_settings', { settings: { ...settings, biometrics_enabled: true, app_lock_enabled: false } });
  await page.reload();
  await page.getByTestId('topbar').waitFor();
  await lockScreen(page).waitFor({ state: 'detached' });
  await page.closeAll();
});

// Answers the update manifest only when released, so the program's start-up check reports after the
// page listens. `outcome` resolves to "answered", or to "abandoned" when the program gave up waiting
// first (its time-out is 5 s).
async function heldManifest() {
  let release;
  const released = new Promise((resolve) => (release = resolve));
  let settle;
  const outcome = new Promise((resolve) => (settle = resolve));
  const server = http.createServer(async (_, response) => {
    response.on('close', () => settle(response.writableFinished ? 'answered' : 'abandoned'));
    await released;
    response.writeHead(200, { 'Content-Type': 'application/json' });
    response.end(JSON.stringify({ version: '0.7.0', url: 'http://127.0.0.1:9/download' }));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  let open = true;
  // Idempotent, and ends a held answer too: a failed test must not keep the process alive.
  const close = () => {
    if (!open) return;
    open = false;
    release();
    server.closeAllConnections();
    server.close();
  };
  return { url: `http://127.0.0.1:${server.address().port}/latest.json`, outcome, release, close };
}

test('shell: active items, titles, narrow windows, the net-worth card and the update dot', async (t) => {
  const manifest = await heldManifest();
  t.after(manifest.close);
  const zantel = await startFlow({ baseCurrency: 'USD', env: { ZANTEL_UPDATE_MANIFEST_URL: manifest.url } });
  const first = await seedHolding(zantel, { institutionName: 'Harbour Bank', assetName: 'Savings', value: 1000 });
  // The manifest goes out once the page's event stream is open, so the announcement finds it listening.
  let listening = false;
  const page = await flows.open(zantel, {
    stored: { 'zantel-shell-storage': JSON.stringify({ state: { sidebarCollapsed: false }, version: 0 }) },
    watch: (opened) =>
      opened.on('response', (response) => {
        if (new URL(response.url()).pathname !== '/ipc/events') return;
        listening = true;
        manifest.release();
      }),
  });
  await clickToEnter(page);
  assert.ok(listening, 'the page opened its event stream');
  // A machine too busy to open the page within the program's manifest time-out cannot show the
  // announcement of this run: the start-up check is made once and its event is not sent again.
  if ((await manifest.outcome) === 'abandoned') {
    t.diagnostic('the program gave up on the held manifest before the page listened; update dot not checked');
  } else {
    await page.getByTestId('update-dot').waitFor();
  }
  manifest.close();

  const active = () =>
    page.locator('[data-testid="sidebar-nav"] [aria-current="page"]').evaluateAll((items) => items.map((item) => item.dataset.navHref));
  // The title's items, each as [text, link or null].
  const crumbs = () =>
    page.getByTestId('breadcrumbs').evaluate((nav) =>
      [...nav.children].map((item) => [item.textContent, item.querySelector('a')?.getAttribute('href') ?? null]),
    );
  // Another path of the page, loaded afresh (so through the lock screen).
  const route = async (path) => {
    await page.goto(`http://127.0.0.1:${zantel.port}${path}`);
    await clickToEnter(page);
  };

  assert.deepEqual(await active(), ['/']);
  assert.deepEqual(await crumbs(), [['Dashboard', null]]);
  await page.getByTestId('sidebar-net-worth').getByText('$1,000.00').waitFor();

  await page.locator('[data-nav-href="/assets"]').click();
  await page.locator('[data-nav-href="/assets"][aria-current="page"]').waitFor();
  assert.deepEqual(await active(), ['/assets']);
  assert.deepEqual(await crumbs(), [['Assets', null]]);
  await route(`/assets/${first.asset.id}`);
  await page.getByTestId('breadcrumbs').getByText('Savings').waitFor();
  assert.deepEqual(await active(), ['/assets']);
  assert.deepEqual(await crumbs(), [
    ['Assets', '/assets'],
    ['Harbour Bank', `/assets/institutions/${first.institution.id}`],
    ['Savings', null],
  ]);
  await page.locator('[data-nav-href="/assets"]').click();
  assert.ok(page.url().endsWith(`/assets/${first.asset.id}`), 'a click on the active item left the page');

  // An id that names no asset: generic crumbs while the page asks, then the page goes to the assets.
  const release = await holdCalls(page, 'get_asset');
  await route('/assets/not-an-asset');
  await page.getByTestId('breadcrumbs').getByText('Asset details').waitFor();
  assert.deepEqual(await crumbs(), [
    ['Assets', '/assets'],
    ['Institution details', null],
    ['Asset details', null],
  ]);
  release();
  await page.waitForURL((url) => url.pathname === '/assets');
  await page.unroute('**/ipc/get_asset');
  for (const path of ['/help', '/no/such/page']) {
    await route(path);
    await page.waitForFunction(() => document.querySelector('[data-testid="breadcrumbs"]')?.textContent === 'zantel');
    assert.deepEqual(await active(), path === '/help' ? ['/help'] : []);
  }

  // Privacy: the card keeps the symbol and masks the digits.
  await page.getByTestId('privacy-toggle').click();
  await page.getByTestId('sidebar-net-worth').getByText('$****').waitFor();
  await page.getByTestId('privacy-toggle').click();

  // A second institution written from outside reaches the sidebar without a reload.
  await seedHolding(zantel, { institutionName: 'Hillside Credit', assetName: 'Deposit', value: 250 });
  await page.getByTestId('sidebar-net-worth').getByText('$1,250.00').waitFor();

  // 1000 px: the collapsed rail whatever the stored flag.
  await page.setViewportSize({ width: 1000, height: 800 });
  const toggle = page.getByTestId('sidebar-collapse-toggle');
  await page.getByRole('button', { name: 'Expand sidebar' }).waitFor();
  assert.equal(await page.getByTestId('sidebar').getAttribute('data-collapsed'), 'true');
  await toggle.click();
  assert.equal(await page.getByTestId('sidebar').getAttribute('data-collapsed'), 'true');

  // 700 px: no rail, the menu opens the sheet, a navigation closes it.
  await page.setViewportSize({ width: 700, height: 800 });
  await page.getByTestId('sidebar').waitFor({ state: 'detached' });
  await page.getByTestId('sidebar-mobile-trigger').click();
  const sheet = page.getByTestId('sidebar-mobile-sheet');
  await sheet.locator('[data-nav-href="/snapshots"]').click();
  await sheet.waitFor({ state: 'detached' });
  await page.waitForURL('**/snapshots');
  await page.closeAll();
});

test('palette, shortcuts and filter inspector', async (t) => {
  const zantel = await startFlow({ baseCurrency: 'USD' });
  const { assets } = await seedHolding(zantel, {
    institutionName: 'Harbour Bank',
    assetNames: ['Alpha', 'Bravo', 'Charlie', 'Delta', 'Echo', 'Foxtrot', 'Golf'],
    value: 1234.4,
  });
  const page = await flows.open(zantel);
  await clickToEnter(page);
  const palette = page.getByTestId('command-palette');
  const paletteInput = palette.getByRole('combobox');
  const openPalette = async () => {
    await page.getByTestId('command-palette-trigger').click();
    await paletteInput.waitFor();
  };
  const path = () => new URL(page.url()).pathname;

  await t.test('seven assets: five offered with the hint, a letter searches all', async () => {
    await openPalette();
    await palette.getByText('Type to search all 7 assets').waitFor();
    assert.equal(await palette.getByTestId('palette-asset').count(), 5);
    assert.equal(await palette.getByTestId('palette-asset').first().innerText(), 'Alpha\n$1,234');
    await paletteInput.fill('golf');
    await palette.getByTestId('palette-asset').getByText('Golf').waitFor();
    assert.equal(await palette.getByTestId('palette-asset-hint').count(), 0);
    await page.keyboard.press('Escape');
    await palette.waitFor({ state: 'detached' });
  });

  await t.test('3 on an empty query goes to the snapshots page without typing it', async () => {
    await openPalette();
    await page.keyboard.press('3');
    await palette.waitFor({ state: 'detached' });
    await page.waitForURL('**/snapshots');
    await openPalette();
    assert.equal(await paletteInput.inputValue(), '');
    await paletteInput.fill('x');
    await page.keyboard.press('3');
    assert.equal(await paletteInput.inputValue(), 'x3');
    await page.keyboard.press('Escape');
  });

  await t.test('"lock" offers Lock now, which locks', async () => {
    await openPalette();
    await paletteInput.fill('lock');
    await palette.getByRole('option', { name: 'Lock now' }).click();
    await lockScreen(page).waitFor();
    // A lock after the first one shows the screen beneath through the blur.
    assert.equal(await page.getByTestId('topbar').isVisible(), true);
    assert.equal(await lockScreen(page).evaluate((layer) => getComputedStyle(layer).backdropFilter), 'blur(40px)');
    // Ctrl+K under the lock opens nothing.
    await page.keyboard.press('Control+k');
    await page.waitForTimeout(200);
    assert.equal(await palette.count(), 0);
    await clickToEnter(page);
  });

  await t.test('shortcuts', async () => {
    await page.goto(`http://127.0.0.1:${zantel.port}/assets/${assets[0].id}`);
    await clickToEnter(page);
    await page.keyboard.press('Control+2');
    await page.waitForURL('**/assets');

    await page.keyboard.press('Control+f');
    await page.getByTestId('inspector').waitFor();
    const field = page.getByTestId('filter-search');
    await field.click();
    await page.keyboard.press('Control+1');
    await page.waitForTimeout(200);
    assert.equal(path(), '/assets', 'Ctrl+1 in a field navigated');
    // The page's first opening of the palette (its code comes then): typing goes into its field.
    await page.keyboard.press('Control+k');
    await paletteInput.waitFor();
    await page.keyboard.type('gol');
    assert.equal(await paletteInput.inputValue(), 'gol');
    await page.keyboard.press('Control+k');
    await palette.waitFor({ state: 'detached' });
    await page.keyboard.press('Control+f');
    await page.getByTestId('inspector').waitFor({ state: 'detached' });

    const collapsed = () => page.getByTestId('sidebar').getAttribute('data-collapsed');
    assert.equal(await collapsed(), 'false');
    await page.keyboard.press('Control+\\');
    await page.waitForFunction(() => document.querySelector('[data-testid="sidebar"]').dataset.collapsed === 'true');
    await page.keyboard.press('Control+\\');
    await page.waitForFunction(() => document.querySelector('[data-testid="sidebar"]').dataset.collapsed === 'false');
  });

  await t.test('filters: Select All and Reset, pills saved, the narrow sheet closed by its backdrop', async () => {
    await page.getByTestId('inspector-trigger').click();
    const inspector = page.getByTestId('inspector');
    const selectAll = inspector.getByRole('button', { name: 'Select All' });
    const reset = inspector.getByRole('button', { name: 'Reset' });
    assert.deepEqual([await selectAll.isDisabled(), await reset.isDisabled()], [true, true]);
    await inspector.locator('[data-value="high"]').first().click();
    await inspector.getByTestId('filter-group-liquidity').locator('[data-value="low"]').click();
    assert.deepEqual([await selectAll.isDisabled(), await reset.isDisabled()], [false, false]);
    const saved = await page.evaluate(() => JSON.parse(localStorage.getItem('zantel-filter-storage')));
    assert.deepEqual(saved, {
      state: {
        filterNature: ['asset', 'liability'],
        filterRisk: ['low', 'medium'],
        filterLiquidity: ['very_high', 'high', 'medium'],
        assetSortOrder: 'none',
      },
      version: 0,
    });
    await page.reload();
    await clickToEnter(page);
    await page.getByTestId('inspector-trigger').click();
    assert.equal(await inspector.locator('[data-value="high"]').first().getAttribute('aria-pressed'), 'false');
    await reset.click();
    assert.deepEqual([await selectAll.isDisabled(), await reset.isDisabled()], [true, true]);
    await page.getByTestId('inspector-trigger').click();
    await inspector.waitFor({ state: 'detached' });

    await page.setViewportSize({ width: 700, height: 800 });
    const trigger = page.getByTestId('inspector-trigger');
    await trigger.click();
    await page.getByTestId('inspector-sheet').waitFor();
    await page.mouse.click(350, 40);
    await page.getByTestId('inspector-sheet').waitFor({ state: 'detached' });
    assert.equal(await trigger.getAttribute('aria-pressed'), 'false');
    await trigger.click();
    await page.getByTestId('inspector-sheet').waitFor();
  });
  await page.closeAll();
});
