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

import { chromium } from 'playwright-core';

import { startZantel } from '../app/bridge_harness.mjs';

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
  await page.getByTestId('app-placeholder').waitFor();
  return page;
}

before(async () => {
  zantel = await startZantel();
  address = `http://127.0.0.1:${zantel.port}/?token=${zantel.token}`;
  profile = await mkdtemp(path.join(tmpdir(), 'zantel-e2e-'));
  browser = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_FLAGS,
  });
});

after(async () => {
  await browser?.close();
  await zantel?.stop();
  if (profile) await rm(profile, { recursive: true, force: true });
});

test('the loading page gives way to the application, which logs its start', async () => {
  const page = await openPage();
  assert.equal(await page.locator('#startup-splash').count(), 0);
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
  await page.getByTestId('app-placeholder').waitFor();
  const answer = await page.evaluate(() => window.__zantelBridge.invoke('get_settings'));
  assert.equal(answer.app_lock_enabled, null);
  await page.close();
});
