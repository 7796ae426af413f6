#!/usr/bin/env node
// How long the page keeps a user waiting, in Debian's chromium against the real zantel (web bridge):
//   - the floor: navigation -> first paint of a one-line page from a loopback server, in the same
//     browser, so that the figures below can be read against what any page costs here;
//   - start-up on the sandbox: navigation -> the lock screen's button, and its click -> the dashboard
//     with its figures and movers; their sum is the wait a user meets;
//   - the snapshots page with a large history: its click in the sidebar -> the ledger's first row,
//     then a scroll through the ledger: frame times (median, worst 5 %) and the program log's
//     "ResizeObserver loop" records.
// Usage: scripts/bench/page_timing.mjs [--rounds N] [--rows]   (build from $ZANTEL_BUILD_DIR or build/)
//   --rows also prints the figures that have a goal as scripts/bench/run's rows ("row", tab-separated),
//   the floor as their baseline.
import { readdir, readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import path from 'node:path';
import { parseArgs } from 'node:util';

import { startZantel } from '../../tests/app/bridge_harness.mjs';
import { launchBrowser, seedLocalStorage } from '../../tests/e2e/browser.mjs';

const { values: options } = parseArgs({
  options: { rounds: { type: 'string', default: '7' }, rows: { type: 'boolean', default: false } },
});
const rounds = Number(options.rounds);

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const quantile = (xs, q) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * q))];
const ms = (x) => `${x.toFixed(0)} ms`;

async function call(zantel, command, args = {}) {
  const answer = await zantel.invoke(command, args);
  if (answer.status !== 200) throw new Error(`${command}: ${answer.text}`);
  return answer.text === '' ? null : JSON.parse(answer.text);
}

async function openPage(browser, zantel, pathname) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 860 } });
  await seedLocalStorage(context, { 'zantel-language': 'en' });
  const page = await context.newPage();
  await page.goto(`http://127.0.0.1:${zantel.port}${pathname}?token=${zantel.token}`);
  return { page, context };
}

// Navigation -> first contentful paint of a page holding one line of text.
async function floorRound(browser, port) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 860 } });
  const page = await context.newPage();
  await page.goto(`http://127.0.0.1:${port}/`);
  const painted = await page.evaluate(
    () =>
      new Promise((resolve) => {
        new PerformanceObserver((list) => {
          const entry = list.getEntriesByName('first-contentful-paint')[0];
          if (entry) resolve(entry.startTime);
        }).observe({ type: 'paint', buffered: true });
      }),
  );
  await context.close();
  return painted;
}

async function floor(browser) {
  const server = createServer((request, response) => {
    response.writeHead(200, { 'content-type': 'text/html' });
    response.end('<!doctype html><title>floor</title><p>One line of text.</p>');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  try {
    const { port } = server.address();
    await floorRound(browser, port); // warm-up
    const results = [];
    for (let i = 0; i < rounds; i += 1) results.push(await floorRound(browser, port));
    row('floor: navigation -> first paint of a one-line page', results);
    floorMedian = median(results);
  } finally {
    server.close();
  }
}

// Navigation -> lock screen, click -> dashboard with data; all in the page's own clock.
async function dashboardRound(browser, zantel) {
  const { page, context } = await openPage(browser, zantel, '/');
  const enter = page.getByRole('button', { name: 'Click to Enter' });
  await enter.waitFor();
  const shown = await page.evaluate(() => performance.now());
  await enter.click();
  const clicked = await page.evaluate(() => performance.now());
  await page.getByTestId('top-movers').getByTestId('mover-row').first().waitFor();
  await page.getByTestId('dashboard-skeleton').waitFor({ state: 'detached' });
  const ready = await page.evaluate(() => performance.now());
  await context.close();
  return { shown, dashboard: ready - clicked, total: shown + (ready - clicked) };
}

// Sidebar click -> the ledger's first row; then the ledger scrolled to its end in steps, one a frame,
// with each frame's duration taken from requestAnimationFrame.
async function snapshotsRound(browser, zantel) {
  const { page, context } = await openPage(browser, zantel, '/');
  await page.getByRole('button', { name: 'Click to Enter' }).click();
  await page.getByTestId('dashboard').waitFor();
  const started = await page.evaluate(() => performance.now());
  await page.locator('[data-nav-href="/snapshots"]').first().click();
  await page.getByTestId('snapshot-row').first().waitFor();
  const firstRow = (await page.evaluate(() => performance.now())) - started;
  const frames = await page.getByTestId('snapshot-table').evaluate(
    (table) =>
      new Promise((resolve) => {
        const durations = [];
        let last = performance.now();
        let step = 0;
        const tick = (now) => {
          durations.push(now - last);
          last = now;
          table.scrollTop += 240;
          step += 1;
          if (step < 300 && table.scrollTop + table.clientHeight < table.scrollHeight) requestAnimationFrame(tick);
          else resolve(durations.slice(1));
        };
        requestAnimationFrame(tick);
      }),
  );
  await context.close();
  return { firstRow, frames };
}

async function resizeObserverRecords(zantel) {
  const logs = path.join(zantel.root, 'data', 'app.zantel', 'logs');
  try {
    let count = 0;
    for (const name of await readdir(logs)) {
      count += (await readFile(path.join(logs, name), 'utf8')).split('ResizeObserver loop').length - 1;
    }
    return count;
  } catch (error) {
    return `unknown (${error.message})`;
  }
}

// One row of the table: the figure's median over the rounds with its range, and its goal.
const rows = [];
let floorMedian = null;
function row(measure, values, goal, unit = 'ms') {
  const shown = (x) => (unit === 'ms' ? ms(x) : String(x));
  const middle = median(values);
  const range = values.length > 1 ? `${shown(Math.min(...values))}-${shown(Math.max(...values))}` : '';
  rows.push([measure, shown(middle), range, goal ? `${goal.text}` : '', goal ? (goal.met(middle) ? 'yes' : 'no') : '']);
  if (values.rows && goal && unit === 'ms') {
    // call, size, zantel, baseline, ratio, spread, goal, met
    const cells = [
      measure,
      values.rows,
      shown(middle),
      floorMedian === null ? '' : ms(floorMedian),
      '',
      range,
      goal.text,
      goal.met(middle) ? 'yes' : 'NO',
    ];
    console.log(['row', ...cells].join('\t'));
  }
}
// The values of a figure that scripts/bench/run also takes as a row, of that size.
function asRow(values, size) {
  if (options.rows) values.rows = size;
  return values;
}

function printTable() {
  const header = ['measure', 'median', 'range', 'goal', 'met'];
  const widths = header.map((title, column) => Math.max(title.length, ...rows.map((cells) => cells[column].length)));
  const line = (cells) =>
    cells
      .map((cell, column) => cell.padEnd(widths[column]))
      .join('  ')
      .trimEnd();
  console.log(line(header));
  console.log(widths.map((width) => '-'.repeat(width)).join('  '));
  for (const cells of rows) console.log(line(cells));
}

const atMost = (limit) => ({ text: `<= ${limit} ms`, met: (x) => x <= limit });
const below = (limit) => ({ text: `< ${limit} ms`, met: (x) => x < limit });

const zantelDir = process.env.ZANTEL_BUILD_DIR ?? path.resolve('build');
console.log(`zantel from ${zantelDir}; ${rounds} rounds (medians), 1400x860, chromium without GPU`);
const browser = await launchBrowser();
try {
  await floor(browser);
  const zantel = await startZantel();
  try {
    await call(zantel, 'set_base_currency', { currency: 'USD' });
    await call(zantel, 'enable_sandbox_mode', { locale: 'en' });
    await dashboardRound(browser, zantel); // warm-up
    const results = [];
    for (let i = 0; i < rounds; i += 1) results.push(await dashboardRound(browser, zantel));
    const column = (key) => results.map((r) => r[key]);
    row('sandbox: navigation -> lock screen shown', column('shown'));
    row('sandbox: click to enter -> dashboard with figures', column('dashboard'));
    row('sandbox: dashboard shown (the two above)', asRow(column('total'), 'sandbox'), atMost(1000));
  } finally {
    await zantel.stop();
  }
  const large = await startZantel();
  try {
    const dataset = path.resolve('scripts/bench/out/bench_100.json');
    const json = await readFile(dataset, 'utf8').catch(() => {
      throw new Error(`${dataset} is missing: run scripts/bench/generate_datasets.py --only bench_100`);
    });
    await call(large, 'set_base_currency', { currency: 'USD' });
    await call(large, 'import_data', { json });
    await snapshotsRound(browser, large); // warm-up
    const results = [];
    for (let i = 0; i < rounds; i += 1) results.push(await snapshotsRound(browser, large));
    const frames = results.flatMap((r) => r.frames);
    row(
      'snapshots, 100k valuations: click -> first row',
      asRow(
        results.map((r) => r.firstRow),
        '100k',
      ),
      atMost(1000),
    );
    row('snapshots: scroll frame, median', [median(frames)]);
    row('snapshots: scroll frame, worst 5 %', [quantile(frames, 0.95)], below(50));
    row('snapshots: scroll frame, worst', [Math.max(...frames)]);
    const records = await resizeObserverRecords(large);
    row('snapshots: "ResizeObserver loop" log records', [records], { text: '0', met: (x) => x === 0 }, 'count');
  } finally {
    await large.stop();
  }
} finally {
  await browser.close();
}
printTable();
