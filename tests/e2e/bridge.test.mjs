// The page in a real browser against the web bridge: Debian's chromium, driven by playwright-core,
// opens the address that zantel_bridge_host prints (the bridge with the real front end and a
// handler that knows the one command "echo") and talks to it through the page's bridge module.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { existsSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const hostPath = path.join(process.env.ZANTEL_BUILD_DIR ?? path.join(repo, 'build'), 'zantel_bridge_host');
const CHROMIUM_FLAGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

let host;
let output = '';
let address;
let profile;
let browser;

// Resolves when the host's output holds `text`; fails when the host ends first or after `ms`.
function waitForOutput(text, ms = 15000) {
  return new Promise((resolve, reject) => {
    const deadline = setTimeout(() => finish(new Error(`no "${text}" from the host; it said:\n${output}`)), ms);
    const check = () => output.includes(text) && finish();
    const ended = (code) => finish(new Error(`the host ended (${code}) before "${text}":\n${output}`));
    function finish(error) {
      clearTimeout(deadline);
      host.stdout.off('data', check);
      host.stderr.off('data', check);
      host.off('exit', ended);
      error ? reject(error) : resolve();
    }
    host.stdout.on('data', check);
    host.stderr.on('data', check);
    host.on('exit', ended);
    check();
  });
}

before(async () => {
  assert.ok(existsSync(hostPath), `${hostPath} is missing: build the target zantel_bridge_host first`);
  host = spawn(hostPath, [], {
    env: { ...process.env, ZANTEL_WEB_BRIDGE: '0', ZANTEL_WEB_BRIDGE_TOKEN: randomBytes(16).toString('hex') },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  for (const stream of [host.stdout, host.stderr]) stream.on('data', (chunk) => (output += chunk));
  await waitForOutput('zantel web bridge: http://');
  address = new URL(output.match(/zantel web bridge: (\S+)/)[1]);

  profile = await mkdtemp(path.join(tmpdir(), 'zantel-e2e-'));
  browser = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_FLAGS,
  });
});

after(async () => {
  await browser?.close();
  if (host && host.exitCode === null) {
    const exited = new Promise((resolve) => host.once('exit', resolve));
    host.kill('SIGTERM');
    assert.equal(await exited, 0, `the host did not stop cleanly:\n${output}`);
  }
  if (profile) await rm(profile, { recursive: true, force: true });
});

test('the loading page gives way to the application, which logs its start', async () => {
  const page = await browser.newPage();
  await page.goto(address.href);
  await page.getByTestId('app-placeholder').waitFor();
  assert.equal(await page.locator('#startup-splash').count(), 0);
  assert.ok(!page.url().includes('token='), `the token stays in the address: ${page.url()}`);
  await waitForOutput('[page][INFO] Application started');
  await page.close();
});

test('the page calls a command and hears its event through its bridge module', async () => {
  const page = await browser.newPage();
  await page.goto(address.href);
  await page.getByTestId('app-placeholder').waitFor();
  const seen = await page.evaluate(async () => {
    const bridge = window.__zantelBridge;
    const events = [];
    let heard;
    const arrived = new Promise((resolve) => (heard = resolve));
    const unlisten = await bridge.listen('test://echoed', (payload) => {
      events.push(payload);
      heard();
    });
    const answer = await bridge.invoke('echo', { text: 'hello', n: 1 });
    await arrived;
    unlisten();
    const refusal = await bridge.invoke('no_such_command').then(
      () => 'resolved',
      (error) => error,
    );
    return { answer, events, refusal };
  });
  assert.deepEqual(seen.answer, { echo: { n: 1, text: 'hello' } });
  assert.deepEqual(seen.events, [{ n: 1, text: 'hello' }]);
  assert.equal(seen.refusal, 'Command no_such_command not found');
  await page.close();
});

test('a route of the page reloads into the page and keeps the session token', async () => {
  const page = await browser.newPage();
  await page.goto(address.href);
  await page.getByTestId('app-placeholder').waitFor();
  await page.goto(new URL('/settings?tab=general', address).href);
  await page.getByTestId('app-placeholder').waitFor();
  const answer = await page.evaluate(() => window.__zantelBridge.invoke('echo', { again: true }));
  assert.deepEqual(answer, { echo: { again: true } });
  await page.close();
});
