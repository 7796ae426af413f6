// What lies where, in Debian's chromium against the real zantel (web bridge), at the three window
// sizes and in English and Traditional Chinese: nothing covers the assets page's summary, and long
// currency symbols (NT$) fit on the chart's axis and in the sidebar.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { browserFlows, call as callZantel, lockScreen } from './harness.mjs';
import { daysAgo, makeAsset, value } from './portfolio_seed.mjs';

const flows = browserFlows({ reducedMotion: 'reduce' });

const SIZES = [
  { width: 1400, height: 860 },
  { width: 1000, height: 700 },
  { width: 700, height: 900 },
];
const LANGUAGES = [
  { code: 'en', currency: 'USD' },
  { code: 'zh-TW', currency: 'TWD' },
];

// A portfolio in the millions, so that the longest labels show.
async function seed(zantel, currency) {
  const call = (command, args) => callZantel(zantel, command, args);
  await call('set_base_currency', { currency });
  const institution = { id: crypto.randomUUID(), name: 'Harbour Bank', institution_type: 'bank', icon: null, sort_order: 0, is_visible: true };
  await call('create_institution', { institution });
  const category = { id: crypto.randomUUID(), institution_id: institution.id, name: 'Holdings', sort_order: 0 };
  await call('create_category', { category });
  const fund = await makeAsset(call, category.id, { name: 'Growth Fund', currency, risk: 'high' });
  const loan = await makeAsset(call, category.id, { name: 'House Loan', currency, nature: 'liability' });
  await value(call, fund, daysAgo(400), '1000', '9876.5');
  await value(call, fund, daysAgo(0), '1000', '12345.6');
  await value(call, loan, daysAgo(400), '1', '2345678');
}

// The element's box once it has stopped moving (entrance animations settle first).
async function settledBox(locator) {
  let previous = null;
  for (;;) {
    const box = await locator.boundingBox();
    if (previous && JSON.stringify(box) === JSON.stringify(previous)) return box;
    previous = box;
    await locator.page().waitForTimeout(100);
  }
}

// Passes the lock screen without password in either language.
async function enter(page) {
  await lockScreen(page).getByRole('button', { name: /^(Click to Enter|點擊進入)$/ }).click();
  await lockScreen(page).waitFor({ state: 'detached' });
}

const intersect = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

for (const { code, currency } of LANGUAGES) {
  test(`${code}: the assets toolbar never covers the summary strip`, async () => {
    const zantel = await flows.start();
    await seed(zantel, currency);
    for (const viewport of SIZES) {
      const page = await flows.open(zantel, { path: '/assets', viewport, stored: { 'zantel-language': code } });
      await enter(page);
      const toolbar = await settledBox(page.getByTestId('assets-toolbar'));
      const strip = await settledBox(page.getByTestId('summary-strip'));
      assert.ok(!intersect(toolbar, strip), `${viewport.width}x${viewport.height}: toolbar ${JSON.stringify(toolbar)}, strip ${JSON.stringify(strip)}`);
      // the top bar's search hint (shown from 1024 px) is whole in English, or its full text is the tooltip
      const hint = page.getByTestId('command-palette-trigger');
      if (viewport.width >= 1024) {
        const { cut, title, text } = await hint.evaluate((button) => {
          const span = button.querySelector('span');
          return { cut: span.scrollWidth > span.clientWidth, title: button.title, text: span.textContent };
        });
        assert.ok(code === 'en' ? !cut : !cut || title === text, `${viewport.width}: search hint "${text}" is cut`);
        assert.equal(await hint.locator('kbd').textContent(), 'Ctrl K');
      }
      await page.closeAll();
    }
  });
}

test('zh-TW with NT$: every value-axis label and the sidebar figure fit their boxes', async () => {
  const zantel = await flows.start();
  await seed(zantel, 'TWD');
  for (const viewport of SIZES.slice(0, 2)) {
    const page = await flows.open(zantel, { path: '/', viewport, stored: { 'zantel-language': 'zh-TW' } });
    await enter(page);
    const chart = page.getByTestId('net-worth-chart');
    const labels = chart.locator('.recharts-yAxis-tick-labels text');
    await labels.first().waitFor();
    const surface = await settledBox(chart.locator('.recharts-surface'));
    for (const label of await labels.all()) {
      const box = await label.boundingBox();
      const text = await label.textContent();
      assert.ok(text.startsWith('NT$'), text);
      assert.ok(box.x >= surface.x, `${viewport.width}: "${text}" starts ${surface.x - box.x}px left of the chart`);
    }

    const card = page.getByTestId('sidebar-net-worth');
    const figure = card.locator('.font-mono').first();
    const [cardBox, figureBox] = [await settledBox(card), await settledBox(figure)];
    assert.match(await figure.textContent(), /^-?NT\$/);
    assert.ok(figureBox.x + figureBox.width <= cardBox.x + cardBox.width, `${viewport.width}: the sidebar figure runs past its card`);
    await page.closeAll();
  }
});

test('the narrow window\'s menu sheet and the dialogs close on Escape and give the focus back to their opener', async () => {
  const zantel = await flows.start();
  await seed(zantel, 'USD');
  const page = await flows.open(zantel, { path: '/assets', viewport: { width: 700, height: 900 } });
  await enter(page);
  const trigger = page.getByTestId('sidebar-mobile-trigger');
  await trigger.focus();
  await page.keyboard.press('Enter');
  await page.getByTestId('sidebar-mobile-sheet').waitFor();
  await page.keyboard.press('Escape');
  await page.getByTestId('sidebar-mobile-sheet').waitFor({ state: 'detached' });
  assert.equal(await trigger.evaluate((button) => button === document.activeElement), true);

  await page.setViewportSize({ width: 1400, height: 860 });
  const addInstitution = page.getByTestId('add-institution-card');
  await addInstitution.focus();
  await page.keyboard.press('Enter');
  await page.getByRole('dialog').waitFor();
  await page.keyboard.press('Escape');
  await page.getByRole('dialog').waitFor({ state: 'detached' });
  await page.waitForFunction(() => document.activeElement?.dataset.testid === 'add-institution-card');
  await page.closeAll();
});
