// The page in a real browser against the real zantel program: zantel runs with the web bridge on a
// throw-away data folder (tests/app/bridge_harness.mjs), Debian's chromium, driven by
// playwright-core, opens the address it printed and calls commands through the page's bridge
// module (the window.__zantelBridge handle that module sets in a web-bridge session).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startZantel } from '../app/bridge_harness.mjs';
import {
  applicationShown,
  holdCalls,
  isCall,
  launchPersistentBrowser,
  seedLocalStorage,
  splashState,
  waitForApplication,
} from './browser.mjs';

let zantel;
let address;
let profile;
let browser;

const programLog = () => readFileSync(path.join(zantel.root, 'data', 'app.zantel', 'logs', 'zantel.log'), 'utf8');

// Resolves once the program's log holds `text`; the page's records reach it after the page asked.
async function waitForLog(text, ms = 15000) {
  const deadline = Date.now() + ms;
  for (;;) {
    let log = '';
    try {
      log = programLog();
    } catch {
      // not written yet
    }
    if (log.includes(text)) return;
    if (Date.now() > deadline) throw new Error(`no "${text}" in the log:\n${log}\nzantel said:\n${zantel.said()}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

async function openPage() {
  const page = await browser.newPage();
  await page.goto(address);
  await waitForApplication(page);
  return page;
}

// Counts the page's calls of `command` from here on.
function countCalls(page, command) {
  const seen = { count: 0 };
  const matches = isCall(command);
  page.on('request', (request) => matches(request) && (seen.count += 1));
  return seen;
}

before(async () => {
  zantel = await startZantel();
  address = `http://127.0.0.1:${zantel.port}/?token=${zantel.token}`;
  profile = await mkdtemp(path.join(tmpdir(), 'zantel-e2e-'));
  browser = await launchPersistentBrowser(profile);
  // These tests read the splash's English texts.
  await seedLocalStorage(browser, { 'zantel-language': 'en' });
});

after(async () => {
  await browser?.close();
  await zantel?.stop();
  if (profile) await rm(profile, { recursive: true, force: true });
});

test('the loading page gives way to the application, which logs its start', async () => {
  const page = await openPage();
  assert.ok(!page.url().includes('token='), `the token stays in the address: ${page.url()}`);
  assert.equal(await page.evaluate(() => window.isSecureContext && typeof crypto.subtle?.digest), 'function');
  await waitForLog('[page][INFO] Application started');
  assert.ok(!programLog().includes(zantel.token), 'the log holds the session token');
  await page.close();
});

test('the page calls commands and hears their change event through its bridge module', async () => {
  const page = await openPage();
  const seen = await page.evaluate(async () => {
    const bridge = window.__zantelBridge;
    const settle = (promise) => promise.then((value) => ({ value }), (error) => ({ error }));
    const settings = await settle(bridge.invoke('get_settings'));
    const unknown = await settle(bridge.invoke('no_such_command'));
    const badArgs = await settle(bridge.invoke('get_asset', { id: 5 }));
    let heard;
    const changed = new Promise((resolve) => (heard = resolve));
    const unlisten = await bridge.listen('db://changed', heard);
    const created = await settle(
      bridge.invoke('create_institution', {
        institution: {
          id: crypto.randomUUID(),
          name: 'Harbour Bank',
          institution_type: 'bank',
          icon: null,
          sort_order: 0,
          is_visible: true,
        },
      }),
    );
    const payload = created.error ? null : await changed;
    unlisten();
    const institutions = await settle(bridge.invoke('get_institutions'));
    return { settings, unknown, badArgs, created, payload, institutions };
  });
  assert.deepEqual(seen.settings, {
    value: { webdav: null, biometrics_enabled: null, app_lock_enabled: null, app_lock_password: null },
  });
  assert.deepEqual(seen.unknown, { error: 'Command no_such_command not found' });
  assert.deepEqual(seen.badArgs, {
    error: 'invalid args `id` for command `get_asset`: invalid type: integer `5`, expected a string',
  });
  assert.equal(seen.created.error, undefined, `create_institution failed: ${seen.created.error}`);
  assert.deepEqual(seen.payload, { source: 'ui' });
  assert.deepEqual(
    seen.institutions.value.map((institution) => institution.name),
    ['Harbour Bank'],
  );
  await page.close();
});

test('a route of the page reloads into the page and keeps the session token', async () => {
  const page = await openPage();
  await page.goto(`http://127.0.0.1:${zantel.port}/settings?tab=general`);
  await waitForApplication(page);
  const answer = await page.evaluate(() => window.__zantelBridge.invoke('get_settings'));
  assert.equal(answer.app_lock_enabled, null);
  await page.close();
});

test('the splash stays until both start-up commands have answered', async () => {
  const page = await browser.newPage();
  const release = await holdCalls(page, 'get_base_currency');
  const settingsAnswered = page.waitForResponse(isCall('get_settings'));
  const currencyAsked = page.waitForRequest(isCall('get_base_currency'));
  await page.goto(address);
  // get_settings is asked and answered while get_base_currency is still held: the calls run side by side.
  assert.equal((await settingsAnswered).status(), 200);
  await currencyAsked;
  // The splash is worded once the language's table is in.
  await page.locator('#startup-message', { hasText: /./ }).waitFor();
  assert.deepEqual(await splashState(page), {
    message: 'Loading, please wait…',
    spinner: true,
    retry: null,
    busy: 'true',
  });
  assert.equal(await applicationShown(page), 0);
  release();
  await waitForApplication(page);
  await page.close();
});

test('a failed start-up command shows the failure state, and Retry asks both again', async () => {
  const page = await browser.newPage();
  const errors = [];
  page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
  const currencyCalls = countCalls(page, 'get_base_currency');
  const settingsCalls = countCalls(page, 'get_settings');
  let failNext = true;
  await page.route('**/ipc/get_settings', async (route) => {
    if (!failNext) return route.continue();
    failNext = false;
    const body = JSON.stringify('settings.json is unreadable');
    await route.fulfill({ status: 500, contentType: 'application/json', body });
  });
  await page.goto(address);
  await page.locator('#startup-retry:not([hidden])').waitFor();
  assert.deepEqual(await splashState(page), {
    message: 'Unable to finish starting the app. Please try again.',
    spinner: false,
    retry: 'Retry',
    busy: 'false',
  });
  assert.equal(await applicationShown(page), 0);
  assert.ok(
    errors.some((text) => /^Failed to initialize application:.*settings\.json is unreadable/.test(text)),
    `console errors: ${errors.join(' | ')}`,
  );
  // The page load asks for the settings twice: for the gate and for the lock screen.
  assert.deepEqual([currencyCalls.count, settingsCalls.count], [1, 2]);

  await page.locator('#startup-retry').click();
  await waitForApplication(page);
  // Both asked again, not taken from the page load's second reading of the settings.
  assert.deepEqual([currencyCalls.count, settingsCalls.count], [2, 3]);
  await page.close();
});
