// The settings page in Debian's chromium against the real zantel (web bridge), each flow on a
// throw-away data folder seeded through the commands: tabs and preferences, the lock password,
// backups through the browser's download and file chooser, sandbox mode and the factory reset.
import assert from 'node:assert/strict';
import { createHash, randomUUID } from 'node:crypto';
import { mkdtemp, readFile, writeFile } from 'node:fs/promises';
import http from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { freePort } from '../app/bridge_harness.mjs';
import { waitForApplication } from './browser.mjs';
import { browserFlows, call, clickToEnter, lockScreen } from './harness.mjs';

const flows = browserFlows();

async function startFlow() {
  const zantel = await flows.start();
  await call(zantel, 'set_base_currency', { currency: 'CHF' });
  return zantel;
}

async function openSettings(zantel, query = '', options = {}) {
  const page = await flows.open(zantel, { path: `/settings${query}`, ...options });
  await clickToEnter(page);
  await page.getByTestId('settings-page').waitFor();
  return page;
}

async function addInstitution(zantel, name) {
  const institution = { id: randomUUID(), name, institution_type: 'bank', icon: 'bank-icon', sort_order: 0, is_visible: true };
  await call(zantel, 'create_institution', { institution });
  return institution;
}

const institutionNames = async (zantel) => (await call(zantel, 'get_institutions')).map(({ name }) => name).sort();
const searchOf = (page) => new URL(page.url()).search;
const result = (page) => page.getByTestId('settings-result');

// Waits for the reload an operation announced, then passes the gate and the lock screen again.
async function afterReload(page, marker) {
  await page.waitForFunction((name) => !(name in window), marker, { timeout: 10000 });
  await waitForApplication(page);
}
const markPage = (page, marker) => page.evaluate((name) => (window[name] = true), marker);

test('tabs live in the address; language and theme survive a reload', async () => {
  const zantel = await startFlow();
  const page = await openSettings(zantel, '?tab=advanced');
  await page.getByTestId('mcp-panel').waitFor();

  const entries = await page.evaluate(() => history.length);
  await page.getByRole('tab', { name: 'General' }).click();
  await page.getByTestId('password-lock-card').waitFor();
  assert.equal(searchOf(page), '');
  assert.equal(await page.evaluate(() => history.length), entries);
  await page.getByRole('tab', { name: 'Data & Sync' }).click();
  await page.waitForURL((url) => url.search === '?tab=data');
  assert.equal(await page.evaluate(() => history.length), entries);

  await page.goto(`http://127.0.0.1:${zantel.port}/settings?tab=elsewhere`);
  await clickToEnter(page);
  await page.getByTestId('password-lock-card').waitFor();

  await page.getByTestId('theme-dark').click();
  await page.locator('#language-select').selectOption('ja');
  await page.getByRole('heading', { name: '設定', level: 1 }).waitFor();
  // The page loaded afresh from what its storage kept (the harness's own seed left out).
  const context = await page.context().browser().newContext({ storageState: await page.context().storageState() });
  const again = await context.newPage();
  await again.goto(`http://127.0.0.1:${zantel.port}/settings?token=${zantel.token}`);
  await waitForApplication(again);
  await lockScreen(again).getByRole('button', { name: 'クリックして開く' }).click();
  await again.getByRole('heading', { name: '設定', level: 1 }).waitFor();
  assert.equal(await again.locator('#language-select').inputValue(), 'ja');
  assert.equal(await again.getByTestId('theme-dark').getAttribute('aria-pressed'), 'true');
  assert.equal(await again.evaluate(() => document.documentElement.classList.contains('dark')), true);
  await context.close();
  await page.closeAll();
});

test('lock password: set after a mismatch, unlock after a reload, off with the right one', async () => {
  const zantel = await startFlow();
  const page = await openSettings(zantel);
  const card = page.getByTestId('password-lock-card');
  const dialog = page.getByRole('dialog');
  const lockSwitch = card.getByRole('switch');

  await lockSwitch.click();
  await dialog.getByText('Set Password').waitFor();
  await dialog.getByLabel('New Password', { exact: true }).fill('harbour light');
  await dialog.getByLabel('Confirm New Password').fill('harbour night');
  await dialog.getByRole('button', { name: 'Confirm' }).click();
  await dialog.getByText('Passwords do not match.').waitFor();
  assert.equal((await call(zantel, 'get_settings')).app_lock_enabled, null);

  await dialog.getByLabel('Confirm New Password').fill('harbour light');
  await dialog.getByRole('button', { name: 'Confirm' }).click();
  await dialog.waitFor({ state: 'detached' });
  assert.equal(await lockSwitch.getAttribute('aria-checked'), 'true');
  const stored = await call(zantel, 'get_settings');
  assert.equal(stored.app_lock_enabled, true);
  assert.match(stored.app_lock_password, /^pbkdf2-sha256\$/);

  await page.reload();
  await waitForApplication(page);
  const field = lockScreen(page).getByPlaceholder('Password');
  await field.fill('harbour light');
  await field.press('Enter');
  await lockScreen(page).waitFor({ state: 'detached' });

  await lockSwitch.click();
  await dialog.getByText('Verify Password').waitFor();
  await dialog.getByRole('button', { name: 'Confirm' }).click();
  await dialog.getByLabel('Current Password').fill('harbour night');
  await dialog.getByRole('button', { name: 'Confirm' }).click();
  await dialog.getByText('Incorrect password.').waitFor();
  await dialog.getByLabel('Current Password').fill('harbour light');
  await dialog.getByRole('button', { name: 'Confirm' }).click();
  await dialog.waitFor({ state: 'detached' });
  assert.equal(await lockSwitch.getAttribute('aria-checked'), 'false');
  // the verifier is kept, so turning the lock on again asks nothing
  assert.deepEqual(await call(zantel, 'get_settings'), { ...stored, app_lock_enabled: false });
  await lockSwitch.click();
  await card.getByRole('button', { name: 'Change Password' }).waitFor();
  assert.equal(await dialog.count(), 0);
  assert.deepEqual(await call(zantel, 'get_settings'), stored);
  await page.closeAll();
});

test('lock password: a stored plain digest turns the lock off and is rewritten salted', async () => {
  const zantel = await startFlow();
  const page = await openSettings(zantel);
  const digest = createHash('sha256').update('open sesame').digest('hex');
  const settings = await call(zantel, 'get_settings');
  await call(zantel, 'save_settings', { settings: { ...settings, app_lock_enabled: true, app_lock_password: digest } });
  // the card reads the record when it is shown
  await page.getByRole('tab', { name: 'Advanced' }).click();
  await page.getByRole('tab', { name: 'General' }).click();

  const lockSwitch = page.getByTestId('password-lock-card').getByRole('switch');
  await page.waitForFunction(() => document.querySelector('#app-lock-switch')?.getAttribute('aria-checked') === 'true');
  await lockSwitch.click();
  const dialog = page.getByRole('dialog');
  await dialog.getByLabel('Current Password').fill('open sesame');
  await dialog.getByRole('button', { name: 'Confirm' }).click();
  await dialog.waitFor({ state: 'detached' });
  const stored = await call(zantel, 'get_settings');
  assert.equal(stored.app_lock_enabled, false);
  assert.match(stored.app_lock_password, /^pbkdf2-sha256\$600000\$/);
  await page.closeAll();
});

test('backup: export as a download, import it back through the file chooser; a foreign file is refused', async () => {
  const zantel = await startFlow();
  await addInstitution(zantel, 'Harbour Bank');
  const page = await openSettings(zantel, '?tab=data');
  const folder = await mkdtemp(path.join(tmpdir(), 'zantel-backup-'));

  const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'Export JSON' }).click()]);
  assert.match(download.suggestedFilename(), /^zantel_backup_\d{4}-\d{2}-\d{2}T\d{6}\.json$/);
  const backupPath = path.join(folder, download.suggestedFilename());
  await download.saveAs(backupPath);
  const text = await readFile(backupPath, 'utf8');
  assert.equal(text, JSON.stringify(JSON.parse(text), null, 2));
  assert.deepEqual(JSON.parse(text).institutions.map(({ name }) => name), ['Harbour Bank']);
  await result(page).getByText('Data exported successfully!').waitFor();
  assert.equal(await result(page).getByText('Success', { exact: true }).count(), 1);

  await addInstitution(zantel, 'Cedar Credit');
  assert.deepEqual(await institutionNames(zantel), ['Cedar Credit', 'Harbour Bank']);

  const importFile = async (file) => {
    await page.getByRole('button', { name: 'Import JSON' }).click();
    const chooser = page.waitForEvent('filechooser');
    await page.getByRole('button', { name: 'Proceed with Import' }).click();
    await (await chooser).setFiles(file);
  };

  // a file that is no backup: the reader's fault worded for the user after the prefix, and no reload
  const foreign = path.join(folder, 'notes.json');
  await writeFile(foreign, '{"hello": "world"}');
  const refusal = await zantel.invoke('import_data', { json: '{"hello": "world"}' });
  assert.notEqual(refusal.status, 200);
  const [, line, column] = / at line (\d+) column (\d+)$/.exec(JSON.parse(refusal.text));
  await markPage(page, 'beforeImport');
  await importFile(foreign);
  await result(page)
    .getByText(`Import failed: This file is not a backup this program can read (line ${line}, column ${column})`)
    .waitFor();
  assert.equal(await result(page).getByText('Error', { exact: true }).count(), 1);
  await page.waitForTimeout(2000);
  assert.equal(await page.evaluate(() => window.beforeImport), true);

  await importFile(backupPath);
  await result(page).getByText('Data imported successfully! Reloading...').waitFor();
  await afterReload(page, 'beforeImport');
  assert.deepEqual(await institutionNames(zantel), ['Harbour Bank']);
  await page.closeAll();
});

test('sandbox: on in English with its seed and its limits, reset, off with the real data back', async () => {
  const zantel = await startFlow();
  await addInstitution(zantel, 'Harbour Bank');
  const page = await openSettings(zantel, '?tab=advanced');
  const sandboxSwitch = page.getByTestId('sandbox-card').getByRole('switch');

  const sent = [];
  page.on('request', (request) => request.url().includes('/ipc/enable_sandbox_mode') && sent.push(request.postDataJSON()));
  await markPage(page, 'real');
  await sandboxSwitch.click();
  await result(page).getByText('Sandbox mode enabled.').waitFor();
  assert.deepEqual(sent, [{ locale: 'en' }]);
  await afterReload(page, 'real');
  await clickToEnter(page);
  assert.ok((await institutionNames(zantel)).includes('Harbor Lane Bank'));
  await page.getByTestId('danger-zone-sandbox').getByText('Factory reset is unavailable in sandbox mode. Use it in normal mode.').waitFor();
  assert.equal(await page.getByTestId('danger-zone').count(), 0);

  await page.getByRole('tab', { name: 'Data & Sync' }).click();
  await page.getByTestId('data-features-disabled').getByText('Data Features Disabled').waitFor();
  assert.equal(await page.getByTestId('backup-card').count(), 0);
  await page.getByRole('tab', { name: 'General' }).click();
  await page.getByTestId('security-sandbox-notice').waitFor();
  assert.equal(await page.getByTestId('biometric-lock-card').count(), 0);

  await page.locator('[data-nav-href="/assets"]').click();
  await page.getByText('Harbor Lane Bank').first().waitFor();

  // a change in the sandbox, then the reset brings the seed back
  await addInstitution(zantel, 'Sandbox Extra');
  await page.goto(`http://127.0.0.1:${zantel.port}/settings?tab=advanced`);
  await clickToEnter(page);
  await markPage(page, 'changed');
  await page.getByRole('button', { name: 'Reset Data' }).click();
  await result(page).getByText('Sandbox data reset successfully.').waitFor();
  await afterReload(page, 'changed');
  await clickToEnter(page);
  const reset = await institutionNames(zantel);
  assert.ok(reset.includes('Harbor Lane Bank') && !reset.includes('Sandbox Extra'), reset.join());

  await markPage(page, 'sandbox');
  await page.getByTestId('sandbox-card').getByRole('switch').click();
  await result(page).getByText('Returned to real data.').waitFor();
  await afterReload(page, 'sandbox');
  await clickToEnter(page);
  assert.deepEqual(await institutionNames(zantel), ['Harbour Bank']);
  await page.getByTestId('danger-zone').waitFor();
  await page.closeAll();
});

test('factory reset: only the exact word confirms, the field starts empty, onboarding follows', async () => {
  const zantel = await startFlow();
  await addInstitution(zantel, 'Harbour Bank');
  const page = await openSettings(zantel, '?tab=advanced');
  const dialog = page.getByRole('dialog');
  const word = dialog.locator('#confirm');
  const confirm = dialog.getByRole('button', { name: 'Confirm Reset' });

  await page.getByRole('button', { name: 'Reset zantel' }).click();
  for (const typed of ['reset', ' RESET', 'RESET ', 'RESETS']) {
    await word.fill(typed);
    assert.equal(await confirm.isDisabled(), true, typed);
  }
  await word.fill('RESET');
  assert.equal(await confirm.isDisabled(), false);
  await dialog.getByRole('button', { name: 'Cancel' }).click();
  await dialog.waitFor({ state: 'detached' });
  await page.getByRole('button', { name: 'Reset zantel' }).click();
  assert.equal(await word.inputValue(), '');
  assert.equal(await confirm.isDisabled(), true);

  await word.fill('RESET');
  await markPage(page, 'beforeReset');
  await confirm.click();
  await result(page).getByText('Factory reset complete. Restarting...').waitFor();
  await afterReload(page, 'beforeReset');
  await page.locator('#currency-setup-title').waitFor();
  assert.deepEqual(await institutionNames(zantel), []);
  await page.closeAll();
});

// The answer of GET /health on the MCP server's address, or the connection's error code.
function mcpHealth(port) {
  return new Promise((resolve) => {
    const request = http.get({ host: '127.0.0.1', port, path: '/health' }, (response) => {
      response.resume();
      resolve(response.statusCode);
    });
    request.on('error', (error) => resolve(error.code));
  });
}

test('MCP server: started on the port typed, it runs there with the status address; stopped, the port closes', async () => {
  const zantel = await startFlow();
  const page = await openSettings(zantel, '?tab=advanced');
  const panel = page.getByTestId('mcp-panel');
  await panel.getByTestId('mcp-status').getByText('Service Stopped').waitFor();

  const port = await freePort();
  await panel.locator('#mcp-port').fill(String(port));
  await panel.locator('#mcp-switch').click();
  await panel.getByTestId('mcp-status').getByText('Service Running').waitFor();
  const { pid } = await call(zantel, 'get_mcp_status');
  await panel.getByTestId('mcp-status-detail').getByText(`Port ${port} · PID ${pid}`).waitFor();
  assert.equal(await panel.getByTestId('mcp-url').textContent(), `http://127.0.0.1:${port}/mcp`);
  await panel.getByText('opencode configuration reference').click();
  assert.equal(
    await panel.getByTestId('mcp-config').textContent(),
    `"zantel": {\n  "type": "remote",\n  "url": "http://127.0.0.1:${port}/mcp"\n}`,
  );
  assert.equal(await panel.locator('#mcp-port').isDisabled(), true);
  assert.equal(await mcpHealth(port), 200);

  await panel.locator('#mcp-switch').click();
  await panel.getByTestId('mcp-status').getByText('Service Stopped').waitFor();
  await panel.getByTestId('mcp-success').getByText('MCP Server Stopped').waitFor();
  assert.equal(await panel.getByTestId('mcp-connection').count(), 0);
  assert.equal(await mcpHealth(port), 'ECONNREFUSED');
  await page.closeAll();
});
