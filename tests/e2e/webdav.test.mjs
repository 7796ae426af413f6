// WebDAV sync from the settings page against a loopback nginx, zantel in the private keyring session
// this file runs in (tests/platform/secret/with_private_keyring.sh), so the account's password lives
// in the Secret Service.
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';

import { waitForApplication } from './browser.mjs';
import { browserFlows, call, clickToEnter } from './harness.mjs';
import { startNginxDav } from './nginx_dav.mjs';

const flows = browserFlows();

async function addInstitution(zantel, name) {
  const institution = { id: randomUUID(), name, institution_type: 'bank', icon: 'bank-icon', sort_order: 0, is_visible: true };
  await call(zantel, 'create_institution', { institution });
}

const institutionNames = async (zantel) => (await call(zantel, 'get_institutions')).map(({ name }) => name).sort();

// Every file below `folder`, as paths.
async function filesBelow(folder) {
  const entries = await readdir(folder, { recursive: true, withFileTypes: true });
  return entries.filter((entry) => entry.isFile()).map((entry) => path.join(entry.parentPath, entry.name));
}

// Waits for the card's message to read `text` (a string or a pattern); a different outcome fails with
// what the card shows.
async function expectMessage(message, text) {
  try {
    await message.getByText(text, { exact: true }).waitFor();
  } catch (error) {
    const shown = await message.textContent({ timeout: 1000 }).catch(() => null);
    throw new Error(`expected "${text}"; the card shows ${shown === null ? 'no message' : `"${shown}"`}`, { cause: error });
  }
}

test('WebDAV: save the account, push, change, pull back; a wrong password is refused', async (t) => {
  assert.ok(process.env.DBUS_SESSION_BUS_ADDRESS, 'run this file inside with_private_keyring.sh');
  const dav = await startNginxDav('saver', 'dav secret');
  t.after(() => dav.stop());
  const zantel = await flows.start({ env: { DBUS_SESSION_BUS_ADDRESS: process.env.DBUS_SESSION_BUS_ADDRESS } });
  await call(zantel, 'set_base_currency', { currency: 'CHF' });
  await addInstitution(zantel, 'Harbour Bank');

  const page = await flows.open(zantel, { path: '/settings?tab=data' });
  await clickToEnter(page);
  const card = page.getByTestId('webdav-card');
  const message = card.getByTestId('webdav-message');
  await card.getByLabel('Server URL').fill(dav.url);
  await card.getByLabel('Username').fill('saver');
  await card.getByLabel('Password / App Token').fill('dav secret');
  await card.getByRole('button', { name: 'Save Config' }).click();
  await expectMessage(message, 'WebDAV settings saved successfully');
  const settingsFiles = (await filesBelow(zantel.root)).filter((file) => file.endsWith('settings.json'));
  assert.equal(settingsFiles.length, 1);
  assert.doesNotMatch(await readFile(settingsFiles[0], 'utf8'), /dav secret/);

  await card.getByRole('button', { name: 'Push (Upload)' }).click();
  await expectMessage(message, 'Pushed local data to WebDAV successfully');
  assert.ok((await filesBelow(dav.folder)).length > 0);

  await addInstitution(zantel, 'Cedar Credit');
  await page.evaluate(() => (window.beforePull = true));
  await card.getByRole('button', { name: 'Pull (Download)' }).click();
  // The card shows where the database the pull replaced is kept.
  await expectMessage(message, /^Pulled remote data from WebDAV successfully\. The database it replaced is kept as a copy: \/.*\/zantel\.db\.before-pull-\d{8}-\d{6}-\d{3}$/);
  await page.waitForFunction(() => !('beforePull' in window), null, { timeout: 10000 });
  await waitForApplication(page);
  await clickToEnter(page);
  assert.deepEqual(await institutionNames(zantel), ['Harbour Bank']);
  assert.equal((await filesBelow(zantel.root)).filter((file) => path.basename(file).startsWith('zantel.db.before-pull-')).length, 1);

  // the fields come back from the saved account, the password from the Secret Service, after them: waited
  // for, so that what is typed next is not overwritten by it
  const password = card.getByLabel('Password / App Token');
  const deadline = Date.now() + 10_000;
  while ((await password.inputValue()) !== 'dav secret' && Date.now() < deadline) await page.waitForTimeout(50);
  assert.equal(await password.inputValue(), 'dav secret');
  await password.fill('not the secret');
  await card.getByRole('button', { name: 'Save Config' }).click();
  await expectMessage(message, 'WebDAV settings saved successfully');
  await card.getByRole('button', { name: 'Push (Upload)' }).click();
  await expectMessage(message, 'WebDAV push failed with status: 401 Unauthorized');
  assert.equal(await message.getAttribute('data-kind'), 'error');
  await page.closeAll();
});
