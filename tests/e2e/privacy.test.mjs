// Privacy mode in Debian's chromium against the real zantel (web bridge): with amounts hidden, no
// screen shows a seeded amount, neither in its text nor in a field the user can read.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { browserFlows, call as callZantel, clickToEnter } from './harness.mjs';
import { daysAgo, makeAsset, value } from './portfolio_seed.mjs';

const flows = browserFlows({ reducedMotion: 'reduce', viewport: { width: 1400, height: 1000 } });

const PRIVATE = { 'zantel-privacy-storage': JSON.stringify({ state: { privacyMode: true }, version: 0 }) };

// Amounts unlike any quantity, count or date on the screens: the fund 10 × 847.3 = 8,473, then
// 12 × 905.5 = 10,866; cash 6,215 (quantity 1); a mortgage of 3,942. Net worth 13,139, assets 17,081.
const AMOUNTS = ['8473', '10866', '6215', '3942', '13139', '17081', '847.3', '905.5'];

// An amount written with or without grouping, in any of the page's number formats.
const amountPattern = (amount) => {
  const [whole, fraction] = amount.split('.');
  const grouped = whole.replace(/\B(?=(\d{3})+$)/g, '[,. \u00a0\u202f]?');
  return new RegExp(`(^|[^\\d])${grouped}${fraction ? `[.,]${fraction}` : '([.,]\\d+)?'}($|[^\\d])`);
};

// What the user reads: the page's text and the values of fields that are not drawn masked.
const readableText = (page) =>
  page.evaluate(() => {
    const fields = [...document.querySelectorAll('input, textarea')]
      .filter((field) => field.type !== 'password' && getComputedStyle(field).webkitTextSecurity !== 'disc')
      .map((field) => field.value);
    return [document.body.innerText, ...fields].join('\n');
  });

test('privacy on: no screen shows a seeded amount', async () => {
  const zantel = await flows.start();
  const call = (command, args) => callZantel(zantel, command, args);
  await call('set_base_currency', { currency: 'USD' });
  const institution = { id: crypto.randomUUID(), name: 'Quiet Bank', institution_type: 'bank', icon: null, sort_order: 0, is_visible: true };
  await call('create_institution', { institution });
  const category = { id: crypto.randomUUID(), institution_id: institution.id, name: 'Savings', sort_order: 0 };
  await call('create_category', { category });
  const fund = await makeAsset(call, category.id, { name: 'Index Fund', risk: 'high' });
  const cash = await makeAsset(call, category.id, { name: 'Cash Box', liquidity: 'very_high' });
  const mortgage = await makeAsset(call, category.id, { name: 'Mortgage', nature: 'liability', liquidity: 'low' });
  await value(call, fund, daysAgo(40), '10', '847.3');
  await value(call, fund, daysAgo(0), '12', '905.5');
  await value(call, cash, daysAgo(40), '1', '6215');
  await value(call, mortgage, daysAgo(40), '1', '3942');

  const screens = [
    { path: '/', ready: (page) => page.getByTestId('net-worth-chart') },
    { path: '/assets', ready: (page) => page.getByTestId('institution-card') },
    {
      path: '/assets',
      stored: { 'zantel-assets-view': JSON.stringify({ state: { viewMode: 'table', density: 'comfortable', assetScope: 'active' }, version: 0 }) },
      ready: (page) => page.getByText('Mortgage'),
    },
    { path: `/assets/institutions/${institution.id}`, ready: (page) => page.getByText('Mortgage') },
    { path: `/assets/${fund.id}`, ready: (page) => page.getByTestId('snapshot-previous-value') },
    { path: '/snapshots', ready: (page) => page.getByText('Index Fund').first() },
  ];
  for (const { path, stored = {}, ready } of screens) {
    const page = await flows.open(zantel, { path, stored: { ...PRIVATE, ...stored } });
    await clickToEnter(page);
    await ready(page).first().waitFor();
    // the figures arrive after the first rows: give every load of the screen time to land
    await page.waitForLoadState('networkidle');
    const text = await readableText(page);
    const shown = AMOUNTS.filter((amount) => amountPattern(amount).test(text));
    assert.deepEqual(shown, [], `${path} ${JSON.stringify(stored)} shows ${shown.join(', ')}`);
    await page.closeAll();
  }
});
