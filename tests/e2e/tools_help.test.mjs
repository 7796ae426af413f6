// The tools page, the help page and the not-found page in Debian's chromium against the real zantel
// (web bridge), in English with base currency USD.
import assert from 'node:assert/strict';
import http from 'node:http';
import { test } from 'node:test';

import { browserFlows, call, clickToEnter } from './harness.mjs';

const flows = browserFlows();

async function openAt(pathAndQuery, env) {
  const zantel = await flows.start(env ? { env } : undefined);
  await call(zantel, 'set_base_currency', { currency: 'USD' });
  const page = await flows.open(zantel, { path: pathAndQuery });
  await clickToEnter(page);
  return page;
}

const texts = (locator) => locator.evaluateAll((nodes) => nodes.map((node) => node.textContent));

test('DCF calculator: the default company on screen', async () => {
  const page = await openAt('/tools');
  await page.getByTestId('dcf-calculator').waitFor();
  assert.equal(await page.getByTestId('dcf-value-per-share').textContent(), '$ 115.54');
  assert.equal(await page.getByTestId('dcf-summary').textContent(), 'Mode: Fade | Terminal Value %: 71.0%');
  const figures = ['wacc', 'ke', 'ev', 'equity'].map((name) => `[data-testid="dcf-${name}"] p:last-child`).join(', ');
  assert.deepEqual(await texts(page.locator(figures)), ['10.1%', '10.1%', '12,254 M', '11,554 M']);
  const projection = page.getByTestId('dcf-projection');
  assert.deepEqual(await texts(projection.locator('tbody tr:nth-child(3) td')), ['747.5', '837.2', '920.9', '994.6', '1,044.3']);
  assert.deepEqual(await texts(projection.locator('tbody tr:nth-child(4) td')), ['712.4', '724.7', '724.0', '710.2', '677.3']);
  const grid = page.getByTestId('dcf-sensitivity');
  assert.deepEqual(await texts(grid.locator('thead th')), ['WACC \\ g', '2.0%', '2.5%', '3.0%']);
  assert.deepEqual(await texts(grid.locator('tbody tr:first-child > *')), ['9.1%', '126.36', '134.23', '143.38']);
  assert.deepEqual(await texts(grid.locator('tbody tr:last-child > *')), ['11.1%', '96.86', '101.24', '106.16']);

  // An export offers the eight base figures as a download.
  const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'Export' }).click()]);
  assert.match(download.suggestedFilename(), /^dcf_financials_\d+\.json$/);
  const stream = await download.createReadStream();
  let text = '';
  for await (const chunk of stream) text += chunk;
  assert.deepEqual(JSON.parse(text), { baseEbit: 1000, taxRate: 25, baseDa: 150, baseCapex: 200, baseNwc: 50, cash: 500, debt: 1200, shares: 100 });
  await page.closeAll();
});

test('help: search hits with highlights, no hits, and the way back', async () => {
  const page = await openAt('/help');
  const search = page.getByTestId('help-search-input');
  await search.fill('xirr');
  const results = page.getByTestId('help-search-result');
  await results.first().waitFor();
  const topics = await results.evaluateAll((nodes) => nodes.map((node) => node.dataset.topic));
  assert.ok(topics.includes('assets'), topics.join());
  assert.equal(await page.getByTestId('help-result-count').textContent(), `${topics.length} matching sections found`);
  for (const mark of await texts(results.locator('mark'))) assert.equal(mark.toLowerCase(), 'xirr');
  assert.ok((await results.locator('mark').count()) >= topics.length);
  // topics without a hit are dimmed
  const dimmed = await page.locator('[data-testid="help-nav"].opacity-35').evaluateAll((nodes) => nodes.map((node) => node.dataset.topic));
  assert.deepEqual(dimmed.filter((topic) => topics.includes(topic)), []);

  await search.fill('qzx');
  await page.getByText('No results found for "qzx"').waitFor();
  await page.getByTestId('empty-state').getByRole('button', { name: 'Clear search' }).click();
  assert.equal(await search.inputValue(), '');
  assert.equal(await search.evaluate((input) => input === document.activeElement), true);
  await page.getByTestId('help-section').waitFor();

  // markup typed into the search stays text
  await search.fill('<b>qzx</b>');
  await page.getByText('No results found for "<b>qzx</b>"').waitFor();
  assert.equal(await page.locator('[data-testid="empty-state"] b').count(), 0);
  await page.closeAll();
});

// Serves an update manifest announcing 0.7.0.
async function manifestServer() {
  const server = http.createServer((_, response) => {
    response.writeHead(200, { 'Content-Type': 'application/json' });
    response.end(JSON.stringify({ version: '0.7.0', url: 'http://127.0.0.1:9/download' }));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/download/latest.json`, close: () => server.close() };
}

test('about: the version and the check for updates, found and failing', async (t) => {
  const manifest = await manifestServer();
  t.after(() => manifest.close());
  const cases = [
    { name: 'an update announced', env: { ZANTEL_UPDATE_MANIFEST_URL: manifest.url }, expect: 'Download 0.7.0' },
    { name: 'no manifest answering', env: undefined, expect: "Couldn't check right now. Try again later." },
  ];
  for (const { name, env, expect } of cases) {
    await t.test(name, async () => {
      const page = await openAt('/help', env);
      await page.locator('[data-testid="help-nav"][data-topic="about"]').click();
      const section = page.getByTestId('help-section');
      await section.getByText('zantel version 0.6.0.', { exact: false }).waitFor();
      await section.getByRole('button', { name: 'Check for updates' }).click();
      await section.getByText(expect).waitFor();
      if (env) {
        await page.context().route('http://127.0.0.1:9/download', (route) => route.fulfill({ body: 'download page' }));
        const opened = page.context().waitForEvent('page');
        await section.getByTestId('update-download').click();
        const tab = await opened;
        await tab.waitForLoadState();
        assert.equal(tab.url(), 'http://127.0.0.1:9/download');
      }
      await page.closeAll();
    });
  }
});

test('not found: the page keeps the query string on its way home', async () => {
  const page = await openAt('/nowhere?tab=x');
  await page.getByText('Page not found').waitFor();
  await page.getByRole('button', { name: 'Back to home' }).click();
  await page.waitForURL((url) => url.pathname === '/');
  assert.equal(new URL(page.url()).search, '?tab=x');
  await page.closeAll();
});
