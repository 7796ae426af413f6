// The assets page, its dialogs and the institution page in Debian's chromium against the real
// zantel (web bridge), each flow on a throw-away data folder with base currency CHF, in English.
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { test } from 'node:test';

import { browserFlows, call, clickToEnter, hoverAction, lockScreen, visit } from './harness.mjs';

const flows = browserFlows();

async function startFlow() {
  const zantel = await flows.start();
  await call(zantel, 'set_base_currency', { currency: 'CHF' });
  return zantel;
}

// The page past the lock screen on `path`, with the bodies of every command call it sends.
async function openPage(zantel, path = '/assets') {
  const page = await flows.open(zantel, { path });
  const sent = [];
  page.on('request', (request) => {
    const { pathname } = new URL(request.url());
    if (pathname.startsWith('/ipc/') && request.method() === 'POST') {
      sent.push({ command: pathname.slice(5), body: request.postDataJSON() });
    }
  });
  page.sent = (command) => sent.filter((entry) => entry.command === command).map((entry) => entry.body);
  await clickToEnter(page);
  return page;
}

const toast = (page, text) => page.locator('[data-sonner-toast]').filter({ hasText: text });
const pathOf = (page) => new URL(page.url()).pathname + new URL(page.url()).search.replace(/[?&]?token=[^&]*/, '');

async function seedTree(zantel, { institution = 'Harbour Bank', categories = [['Cash', []]] } = {}) {
  const inst = { id: randomUUID(), name: institution, institution_type: 'bank', icon: 'bank-icon', sort_order: 0, is_visible: true };
  await call(zantel, 'create_institution', { institution: inst });
  const made = { institution: inst, categories: [], assets: {} };
  for (const [index, [name, assets]] of categories.entries()) {
    const category = { id: randomUUID(), institution_id: inst.id, name, sort_order: index };
    await call(zantel, 'create_category', { category });
    made.categories.push(category);
    for (const { name: assetName, value = 100, risk = 'low', quantity = 1, nature = 'asset' } of assets) {
      const asset = {
        id: randomUUID(), category_id: category.id, name: assetName, currency: 'CHF',
        current_quantity: quantity, current_unit_price: value, current_market_value: value * quantity,
        current_base_market_value: value * quantity, status: 'active', nature, liquidity: 'high', risk,
        tags: [], adjusted_cost_basis: value * quantity, adjusted_cost_basis_base: value * quantity,
      };
      await call(zantel, 'create_asset', { asset });
      made.assets[assetName] = asset;
    }
  }
  return made;
}

test("a first user's new-asset form says a category is needed and leads through an institution and a category back to itself", async () => {
  const zantel = await startFlow();
  const page = await openPage(zantel);
  await visit(page, '/assets?new=1');
  const form = page.getByRole('dialog', { name: 'Add Asset' });
  await form.getByTestId('asset-name-input').fill('Savings');
  const why = form.getByTestId('asset-category-missing');
  assert.match(await why.textContent(), /add an institution first, then a category in it/);
  assert.equal(await form.getByTestId('asset-submit').isDisabled(), true);

  await form.getByRole('button', { name: 'Add Institution' }).click();
  await page.getByTestId('inst-name-input').fill('Harbour Bank');
  await page.getByTestId('inst-submit').click();
  // The category dialog comes next, its name field focused for typing.
  const category = page.getByRole('dialog', { name: 'Add Category' });
  await category.waitFor();
  await page.keyboard.type('Cash');
  assert.equal(await category.getByTestId('cat-name-input').inputValue(), 'Cash');
  await category.getByTestId('cat-submit').click();
  await category.waitFor({ state: 'detached' });

  const select = form.getByTestId('asset-category-select');
  await select.waitFor();
  const [made] = page.sent('create_category');
  assert.equal(await select.inputValue(), made.category.id);
  assert.equal(await form.getByTestId('asset-name-input').inputValue(), 'Savings');
  await form.getByTestId('asset-submit').click();
  await form.waitFor({ state: 'detached' });
  const [asset] = page.sent('create_asset');
  assert.deepEqual([asset.asset.name, asset.asset.category_id], ['Savings', made.category.id]);
  await page.closeAll();
});

test('from the empty page: an institution, its first category and an asset in CHF', async () => {
  const zantel = await startFlow();
  const page = await openPage(zantel);

  await page.getByRole('button', { name: 'Add Institution' }).first().click();
  await page.getByTestId('inst-name-input').fill('  Harbour Bank  ');
  await page.getByTestId('inst-submit').click();
  await toast(page, 'Institution created').waitFor();
  const tile = page.locator('[data-testid="institution-card"][data-institution="Harbour Bank"]');
  await tile.waitFor();
  const [created] = page.sent('create_institution');
  assert.deepEqual(Object.keys(created.institution), ['id', 'name', 'institution_type', 'sort_order', 'is_visible']);
  assert.deepEqual({ ...created.institution, id: undefined }, {
    id: undefined, name: 'Harbour Bank', institution_type: 'bank', sort_order: 0, is_visible: true,
  });

  // No category yet: the tile's add button asks for one first.
  await hoverAction(page, tile, 'card-add-asset');
  await page.getByTestId('cat-name-input').fill('Cash');
  await page.getByTestId('cat-submit').click();
  await toast(page, 'Category created').waitFor();

  for (let round = 0; round < 2; round += 1) {
    await page.getByTestId('toolbar-add-asset').click();
    await page.getByTestId('asset-name-input').waitFor();
    assert.equal(pathOf(page), '/assets');
    if (round === 0) await page.keyboard.press('Escape');
    await page.waitForTimeout(100);
  }
  await page.getByTestId('asset-name-input').fill('Savings');
  await page.getByTestId('asset-currency-select').selectOption('CHF');
  const button = page.getByTestId('asset-submit');
  await button.dblclick();
  await toast(page, 'Asset created').waitFor();
  const bodies = page.sent('create_asset');
  assert.equal(bodies.length, 1, 'a double press creates one asset');
  assert.deepEqual(Object.keys(bodies[0].asset), [
    'id', 'category_id', 'name', 'currency', 'current_quantity', 'current_unit_price', 'current_market_value',
    'current_base_market_value', 'status', 'nature', 'liquidity', 'risk', 'tags', 'adjusted_cost_basis',
    'adjusted_cost_basis_base',
  ]);
  assert.deepEqual({ ...bodies[0].asset, id: 0, category_id: 0 }, {
    id: 0, category_id: 0, name: 'Savings', currency: 'CHF', current_quantity: 0, current_unit_price: 1,
    current_market_value: 0, current_base_market_value: 0, status: 'active', nature: 'asset', liquidity: 'very_high',
    risk: 'low', tags: [], adjusted_cost_basis: 0, adjusted_cost_basis_base: 0,
  });
  await page.closeAll();
});

test('refusals show in the user\'s language and stop the action', async () => {
  const zantel = await startFlow();
  const { institution, assets } = await seedTree(zantel, {
    categories: [['Cash', [{ name: 'Wallet' }, { name: 'Spare', value: 0, quantity: 0 }, { name: 'Purse', value: 0, quantity: 0 }]]],
  });
  const page = await openPage(zantel);

  await page.getByTestId('toolbar-add-asset').click();
  await page.getByTestId('asset-name-input').fill('Wallet');
  await page.getByTestId('asset-submit').click();
  await toast(page, 'An asset named "Wallet" already exists in this category').waitFor();
  assert.equal(await page.getByTestId('asset-name-input').inputValue(), 'Wallet');
  assert.equal(await toast(page, 'Asset created').count(), 0);
  await page.keyboard.press('Escape');

  const tile = page.locator('[data-testid="institution-card"][data-institution="Harbour Bank"]');
  await hoverAction(page, tile, 'card-delete');
  await page.getByTestId('confirm-submit').click();
  await toast(page, 'Remove or archive every category of this institution before deleting it').waitFor();

  await tile.click();
  await page.getByTestId('institution-page').waitFor();
  assert.equal(pathOf(page), `/assets/institutions/${institution.id}`);
  const header = page.locator('[data-testid="category-header"][data-cat="Cash"]');
  await hoverAction(page, header, 'category-delete');
  await page.getByTestId('confirm-submit').click();
  await toast(page, 'Remove or archive every asset of this category before deleting it').waitFor();

  // A batch delete in holdings order: the assets before Wallet (valued) go, Wallet refuses, the rest stay.
  await page.getByTestId('institution-batch-toggle').click();
  for (const name of ['Spare', 'Wallet', 'Purse']) await page.getByRole('checkbox', { name, exact: true }).check();
  await page.getByTestId('batch-delete').click();
  await page.getByTestId('confirm-submit').click();
  await toast(page, 'This asset has recorded snapshots and cannot be deleted. Archive it instead').waitFor();
  const tried = page.sent('delete_asset').map((body) => body.id);
  assert.equal(tried.at(-1), assets.Wallet.id);
  assert.equal(await toast(page, 'Asset deleted').count(), tried.length - 1);
  assert.equal(await toast(page, /Deleted \d+ items/).count(), 0);
  await page.getByTestId('batch-bar').waitFor();
  const left = (await call(zantel, 'get_all_assets')).map((asset) => asset.id).sort();
  const expected = Object.values(assets).map((asset) => asset.id).filter((id) => !tried.slice(0, -1).includes(id));
  assert.deepEqual(left, expected.sort());
  await page.closeAll();
});

test('edits, archiving rule, moves and the institution icon', async () => {
  const zantel = await startFlow();
  const other = await seedTree(zantel, { institution: 'Other Bank', categories: [['Target', []]] });
  const { institution, categories, assets } = await seedTree(zantel, {
    categories: [
      ['Cash', [{ name: 'Tiny', value: 0.0005 }, { name: 'Small', value: 0.002 }, { name: 'Big', value: 50 }]],
      ['Moving', []],
    ],
  });
  const page = await openPage(zantel, `/assets/institutions/${institution.id}`);
  await page.getByTestId('institution-page').waitFor();

  const row = (name) => page.locator(`[data-testid="asset-row"][data-asset="${name}"]`);
  await row('Big').hover();
  await row('Big').getByRole('button', { name: 'Edit' }).click();
  await page.locator('#asset-risk').selectOption('high');
  await page.getByTestId('asset-submit').click();
  await page.getByTestId('asset-name-input').waitFor({ state: 'detached' });
  const stored = await call(zantel, 'get_asset', { id: assets.Big.id });
  const [update] = page.sent('update_asset');
  assert.equal(update.asset.risk, 'high');
  assert.deepEqual({ ...update.asset, risk: stored.risk }, { ...stored, risk: 'high', name: 'Big', currency: 'CHF' });
  assert.equal(await page.locator('[data-sonner-toast]').count(), 0);

  await row('Small').hover();
  assert.equal(await row('Small').getByTestId('row-status').getAttribute('aria-disabled'), 'true');
  await row('Tiny').hover();
  await row('Tiny').getByTestId('row-status').click();
  await toast(page, 'Asset archived').waitFor();

  await page.getByTestId('institution-batch-toggle').click();
  for (const name of ['Small', 'Big']) await page.getByRole('checkbox', { name, exact: true }).check();
  await page.getByTestId('batch-move').click();
  await page.getByTestId('move-assets-inst').selectOption(other.institution.id);
  await page.getByTestId('move-assets-cat').selectOption(other.categories[0].id);
  await page.getByTestId('move-assets-submit').click();
  await page.getByTestId('move-assets-submit').waitFor({ state: 'detached' });
  assert.equal(await toast(page, 'Asset moved').count(), 2);
  assert.equal(await page.getByTestId('institution-batch-toggle').getAttribute('aria-pressed'), 'false');

  const moving = page.locator('[data-testid="category-header"][data-cat="Moving"]');
  await hoverAction(page, moving, 'category-move');
  const offered = await page.getByTestId('move-cat-inst').locator('option').allTextContents();
  assert.deepEqual(offered.slice(1), ['Other Bank']);
  await page.getByTestId('move-cat-inst').selectOption(other.institution.id);
  await page.getByTestId('move-cat-submit').click();
  await toast(page, 'Category moved').waitFor();
  const moved = await call(zantel, 'get_categories', { institutionId: other.institution.id });
  assert.equal(moved.find((category) => category.id === categories[1].id).sort_order, 1);

  await page.getByRole('button', { name: 'Edit institution' }).click();
  await page.getByTestId('inst-name-input').fill('Harbour Bank 2');
  await page.getByTestId('inst-submit').click();
  await toast(page, 'Institution updated').waitFor();
  const kept = (await call(zantel, 'get_institutions')).find((candidate) => candidate.id === institution.id);
  assert.equal(kept.icon, 'bank-icon');
  await page.closeAll();
});

test('address parameters, chips, tiles, table keys and the narrow window', async () => {
  const zantel = await startFlow();
  await seedTree(zantel, { institution: 'Low Bank', categories: [['Cash', [{ name: 'Safe', risk: 'low' }]]] });
  await seedTree(zantel, { institution: 'Empty Bank', categories: [] });
  const { assets } = await seedTree(zantel, {
    institution: 'Mixed Bank',
    categories: [['Stocks', [{ name: 'Rocket', risk: 'high', value: 300 }, { name: 'Steady', risk: 'high', value: 200 }]]],
  });
  const page = await openPage(zantel);
  await page.getByTestId('institution-grid').waitFor();
  await visit(page, '/assets?risk=high&new=1');
  await page.getByTestId('asset-name-input').waitFor();
  assert.equal(pathOf(page), '/assets');
  await page.keyboard.press('Escape');
  const chips = await page.getByTestId('filter-chip').allTextContents();
  assert.deepEqual(chips, ['Risk:Low', 'Risk:Medium']);
  await page.locator('[data-institution="Low Bank"]').waitFor({ state: 'detached' });
  const tiles = await page.getByTestId('institution-card').evaluateAll((cards) => cards.map((card) => card.dataset.institution));
  assert.deepEqual(tiles.sort(), ['Empty Bank', 'Mixed Bank']);

  for (const [query, search] of [['?risk=extreme', ''], ['?liquidity=low', ''], ['?category=Stocks', 'Stocks']]) {
    await visit(page, `/assets${query}`);
    await page.waitForFunction(() => window.location.search === '');
    assert.equal(await page.getByTestId('asset-search').inputValue(), search);
  }
  await page.getByTestId('view-table').click();
  await page.getByRole('button', { name: 'Reset' }).first().click();
  // the keys go to the table once it lists the assets again
  await page.getByTestId('asset-table').getByText('Rocket').waitFor();
  await page.getByTestId('asset-table').focus();
  await page.keyboard.press('ArrowDown');
  await page.locator('[data-testid="asset-row"][data-highlighted]').filter({ hasText: 'Rocket' }).waitFor();
  await page.keyboard.press('Enter');
  await page.waitForURL(`**/assets/${assets.Rocket.id}`);
  await page.goBack();
  await page.getByTestId('asset-table').waitFor();
  await page.setViewportSize({ width: 700, height: 900 });
  await page.getByTestId('institution-grid').waitFor();
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('zantel-assets-view')).state.viewMode);
  assert.equal(stored, 'group');
  await page.closeAll();
});

test('institution page: filtered counts, collapsing, the archived group, an unknown id', async () => {
  const zantel = await startFlow();
  const { institution, assets } = await seedTree(zantel, {
    categories: [['Stocks', ['Rocket', 'Bond', 'Fund', 'Old bond', 'Old fund'].map((name, index) => ({
      name, risk: ['high', 'low', 'medium', 'low', 'low'][index],
    }))]],
  });
  for (const name of ['Old bond', 'Old fund']) {
    const stored = await call(zantel, 'get_asset', { id: assets[name].id });
    await call(zantel, 'update_asset', { asset: { ...stored, status: 'archived' } });
  }
  const page = await openPage(zantel, '/assets?risk=high');
  await page.waitForFunction(() => window.location.search === '');
  await visit(page, `/assets/institutions/${institution.id}`);
  const header = page.locator('[data-testid="category-header"][data-cat="Stocks"]');
  assert.equal(await header.getByTestId('category-count').textContent(), '1/3');
  const archivedToggle = page.getByTestId('archived-group-toggle');
  assert.match(await archivedToggle.textContent(), /Historical assets \(2\)/);
  assert.equal(await archivedToggle.getAttribute('aria-expanded'), 'false');
  await header.click();
  await page.locator('[data-asset="Rocket"]').waitFor({ state: 'detached' });

  await visit(page, '/assets?category=fund');
  await page.waitForFunction(() => window.location.search === '');
  await visit(page, `/assets/institutions/${institution.id}`);
  assert.equal(await page.getByTestId('archived-group-toggle').getAttribute('aria-expanded'), 'true');
  await page.locator('[data-asset="Old fund"]').waitFor();
  assert.equal(await page.locator('[data-asset="Old bond"]').count(), 0);

  await page.getByTestId('institution-batch-toggle').click();
  await visit(page, `/assets/institutions/${randomUUID()}`);
  await page.waitForURL((url) => url.pathname === '/assets');
  assert.equal(await page.getByTestId('batch-toggle').getAttribute('aria-pressed'), 'false');
  await page.goBack();
  await page.waitForURL((url) => url.pathname === `/assets/institutions/${institution.id}`);
  await page.closeAll();
});

test('address parameters wait until the lock is passed', async () => {
  const zantel = await startFlow();
  await seedTree(zantel, { institution: 'Low Bank', categories: [['Cash', [{ name: 'Safe', risk: 'low' }]]] });
  const page = await flows.open(zantel, { path: '/assets?risk=high&new=1' });
  const enter = lockScreen(page).getByRole('button', { name: 'Click to Enter' });
  await enter.waitFor();
  // The page beneath has drawn its tiles, unfiltered, and kept the address as it came.
  await page.locator('[data-institution="Low Bank"]').waitFor({ state: 'attached' });
  assert.equal(await page.getByTestId('asset-name-input').count(), 0);
  assert.equal(pathOf(page), '/assets?risk=high&new=1');
  assert.equal(await enter.evaluate((button) => button === document.activeElement), true);

  await clickToEnter(page);
  await page.getByTestId('asset-name-input').waitFor();
  assert.equal(pathOf(page), '/assets');
  await page.keyboard.press('Escape');
  await page.locator('[data-institution="Low Bank"]').waitFor({ state: 'detached' });
  assert.deepEqual(await page.getByTestId('filter-chip').allTextContents(), ['Risk:Low', 'Risk:Medium']);
  await page.closeAll();
});

test('a negative amount reads with its sign first on the tiles and in the table', async () => {
  const zantel = await startFlow();
  await seedTree(zantel, { institution: 'Debt Bank', categories: [['Loans', [{ name: 'Loan', value: 2000, nature: 'liability' }]]] });
  const page = await openPage(zantel);
  const tile = page.locator('[data-testid="institution-card"][data-institution="Debt Bank"]');
  await tile.getByText('-CHF2,000', { exact: true }).waitFor();
  await page.getByTestId('view-table').click();
  const table = page.getByTestId('asset-table');
  await table.locator('[data-asset="Loan"]').waitFor();
  const written = await table.textContent();
  assert.ok(written.includes('-CHF2,000') && !/CHF-\d/.test(written), written);
  await page.closeAll();
});

test('the table sorts by the header pressed, each press of the same header turning the order over', async () => {
  const zantel = await startFlow();
  await seedTree(zantel, {
    categories: [['Cash', [{ name: 'Bravo', value: 300 }, { name: 'alpha', value: 100 }, { name: 'Charlie', value: 200 }]]],
  });
  const page = await openPage(zantel);
  await page.getByTestId('view-table').click();
  const table = page.getByTestId('asset-table');
  await table.locator('[data-asset="Bravo"]').waitFor();
  // What the table shows: its rows' names top to bottom and each sorting header's direction.
  const seen = () =>
    table.evaluate((grid) => ({
      rows: [...grid.querySelectorAll('[data-testid="asset-row"]')].map((row) => row.dataset.asset),
      sorted: Object.fromEntries(
        [...grid.querySelectorAll('[data-testid^="sort-"][data-direction]')].map((header) => [header.dataset.testid, header.dataset.direction]),
      ),
    }));
  const steps = [
    { press: null, rows: ['Bravo', 'Charlie', 'alpha'], sorted: { 'sort-marketValue': 'descending' } },
    { press: 'sort-name', rows: ['alpha', 'Bravo', 'Charlie'], sorted: { 'sort-name': 'ascending' } },
    { press: 'sort-name', rows: ['Charlie', 'Bravo', 'alpha'], sorted: { 'sort-name': 'descending' } },
    { press: 'sort-marketValue', rows: ['Bravo', 'Charlie', 'alpha'], sorted: { 'sort-marketValue': 'descending' } },
    { press: 'sort-marketValue', rows: ['alpha', 'Charlie', 'Bravo'], sorted: { 'sort-marketValue': 'ascending' } },
  ];
  for (const { press, rows, sorted } of steps) {
    if (press) await page.getByTestId(press).click();
    assert.deepEqual(await seen(), { rows, sorted }, `after ${press}`);
  }
  await page.closeAll();
});

test('a group header stays at the top of the view while its rows scroll under it', async () => {
  const zantel = await startFlow();
  const rows = (prefix) => Array.from({ length: 30 }, (_, index) => ({ name: `${prefix} ${index + 1}`, value: 1000 - index }));
  const { institution } = await seedTree(zantel, { categories: [['First', rows('One')], ['Second', rows('Two')]] });
  const page = await flows.open(zantel, { path: `/assets/institutions/${institution.id}`, viewport: { width: 1400, height: 700 } });
  await clickToEnter(page);
  const first = page.locator('[data-testid="category-header"][data-cat="First"]');
  await first.waitFor();

  // Where each header starts inside the scrolling area, from the heights drawn: 40 px a header, 44 px a row.
  const start = await first.evaluate((header) => {
    const area = document.getElementById('main-scroll-container');
    return header.getBoundingClientRect().top - area.getBoundingClientRect().top + area.scrollTop;
  });
  const starts = { First: start, Second: start + 40 + 30 * 44 };

  // Scrolls the main area `below` px past the start of group `name`'s header and answers which header
  // the user sees at the top of the view (drawn there and not covered).
  const scrollInto = (name, below) =>
    page.evaluate(async (top) => {
      const area = document.getElementById('main-scroll-container');
      const frame = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      area.scrollTop = top;
      await frame();
      await frame();
      const view = area.getBoundingClientRect();
      const x = view.left + view.width / 2;
      const seen = [...document.querySelectorAll('[data-testid="category-header"]')].find((header) => {
        const box = header.getBoundingClientRect();
        const middle = document.elementFromPoint(x, box.top + box.height / 2);
        return box.top >= view.top - 1 && box.top < view.top + 30 && middle?.closest('[data-testid="category-header"]') === header;
      });
      return seen?.dataset.cat ?? null;
    }, starts[name] + below);

  const cases = [
    ['First', 3 * 44],
    ['First', 20 * 44],
    ['Second', 2 * 44],
    ['Second', 25 * 44],
  ];
  for (const [name, below] of cases) {
    assert.equal(await scrollInto(name, below), name, `${below} px into ${name}`);
  }
  await page.closeAll();
});
