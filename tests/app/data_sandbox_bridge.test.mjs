// The data and sandbox commands of the real zantel program over the web bridge: export, import and
// factory reset with their change events and their refusals in sandbox mode; sandbox mode entered,
// left and renewed across languages, the user's sandbox changes kept, the failures of an unusable
// sandbox file and of a reset outside sandbox mode, and a command that arrives during an enable.
// Run by scripts/test.d/bridge with the build in $ZANTEL_BUILD_DIR.
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { existsSync } from 'node:fs';
import { chmod, mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { after, before, test } from 'node:test';
import { startZantel } from './bridge_harness.mjs';

const refusal = (feature) => `${feature} is disabled in sandbox mode. Exit sandbox mode to use this feature.`;
const institution = (name) => ({
  id: randomUUID(), name, institution_type: 'bank', icon: null, sort_order: 0, is_visible: true,
});

// The instance the first two tests share, with its event stream open from the start.
let zantel;
let stream;
let announced = 0; // "db://changed" events the stream owes so far
const shared = startZantel().then(async (started) => {
  zantel = started;
  stream = await started.openEvents();
});
before(() => shared);
after(async () => {
  await shared.catch(() => {});
  stream?.close();
  await zantel?.stop();
});

async function call(z, command, args = {}) {
  const reply = await z.invoke(command, args);
  return { status: reply.status, answer: JSON.parse(reply.text) };
}
async function ok(command, args) {
  const { status, answer } = await call(zantel, command, args);
  assert.equal(status, 200, `${command}: ${JSON.stringify(answer)}`);
  return answer;
}
async function refused(command, args, text) {
  assert.deepEqual(await call(zantel, command, args), { status: 400, answer: text });
}
// Each announced write owes one "db://changed" from the page's side, and nothing more.
async function eventsSettled() {
  await stream.waitForCount(announced);
  await sleep(100);
  assert.equal(stream.events.length, announced);
  for (const event of stream.events) assert.deepEqual(event, { name: 'db://changed', data: '{"source":"ui"}' });
}
const sandboxFile = (z, suffix = '') => path.join(z.root, 'data', 'app.zantel', `sandbox_data.db${suffix}`);

test('export, import and factory reset on the main database', async () => {
  const bank = institution('Harbour Bank');
  await ok('create_institution', { institution: bank });
  announced += 1;

  const exported = await ok('export_data');
  assert.equal(exported.version, '1.0');
  assert.match(exported.timestamp, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?\+00:00$/);
  assert.equal(exported.base_currency, 'CNY');
  assert.deepEqual(exported.institutions.map((i) => i.id), [bank.id]);
  await eventsSettled();

  assert.equal(await ok('import_data', { json: JSON.stringify(exported) }), null);
  announced += 1;
  await refused('import_data', { json: 'not a backup' }, 'expected ident at line 1 column 2');
  await refused('import_data', { json: JSON.stringify({ ...exported, life_events: undefined }) },
    'missing field `life_events` at line 1 column ' + (JSON.stringify({ ...exported, life_events: undefined }).length));
  await eventsSettled();
  assert.deepEqual((await ok('export_data')).institutions, exported.institutions);

  assert.equal(await ok('factory_reset'), null);
  announced += 1;
  const cleared = await ok('export_data');
  assert.deepEqual([cleared.base_currency, cleared.institutions, cleared.assets], ['CNY', [], []]);
  await eventsSettled();
});

test('sandbox mode across languages keeps the user\'s changes until a reset', async () => {
  assert.equal(await ok('enable_sandbox_mode', { locale: 'en-US' }), null);
  announced += 1;
  assert.equal(await ok('get_base_currency'), 'USD');
  assert.equal((await ok('get_all_assets')).length, 14);
  await refused('export_data', {}, refusal('Data export'));
  await refused('import_data', { json: '{}' }, refusal('Data import'));
  await refused('factory_reset', {}, refusal('Factory reset'));

  const mine = institution('My sandbox bank');
  await ok('create_institution', { institution: mine });
  announced += 1;
  assert.equal(await ok('enable_sandbox_mode', { locale: 'ja' }), null);
  announced += 1;
  assert.equal(await ok('get_base_currency'), 'USD');
  assert.ok((await ok('get_institutions')).some((i) => i.id === mine.id));

  assert.equal(await ok('reset_sandbox_data', { locale: 'ko' }), null);
  announced += 1;
  assert.equal(await ok('get_base_currency'), 'KRW');
  assert.equal((await ok('get_all_assets')).length, 11);
  assert.ok(!(await ok('get_institutions')).some((i) => i.id === mine.id));

  // A journal left beside the sandbox file goes with it on the next reset.
  await writeFile(sandboxFile(zantel, '-journal'), 'left over from a crash');
  await writeFile(sandboxFile(zantel, '-wal'), 'left over from a crash');
  assert.equal(await ok('reset_sandbox_data', { locale: 'zh-TW' }), null);
  announced += 1;
  assert.equal(await ok('get_base_currency'), 'TWD');
  assert.equal((await ok('get_all_assets')).length, 10);
  assert.ok(!existsSync(sandboxFile(zantel, '-journal')) && !existsSync(sandboxFile(zantel, '-wal')));

  assert.equal(await ok('disable_sandbox_mode'), null);
  announced += 1;
  assert.equal(await ok('get_base_currency'), null);
  assert.deepEqual(await ok('get_all_assets'), []);
  await refused('reset_sandbox_data', { locale: 'en' }, 'Cannot reset data while not in sandbox mode. Safety abort.');
  assert.equal(await ok('disable_sandbox_mode'), null);
  announced += 1;
  await eventsSettled();
  assert.match(zantel.said(), /enable_sandbox_mode: switching to sandbox database with locale: Some\("en-US"\)/);
});

test('a sandbox file that cannot be made leaves the main database active', async () => {
  const other = await startZantel();
  const folder = path.dirname(sandboxFile(other));
  try {
    // The data folder is made while the bridge already serves: a call waits for it.
    assert.equal((await call(other, 'export_data')).status, 200);
    // A folder without write permission stops everyone but root; a directory in the file's place stops all.
    const blockers = [async () => mkdir(sandboxFile(other))];
    if (process.getuid() !== 0) blockers.unshift(async () => chmod(folder, 0o500));
    for (const block of blockers) {
      await block();
      const { status, answer } = await call(other, 'enable_sandbox_mode', {});
      assert.equal(status, 400);
      assert.match(answer, /unable to open database file/);
      assert.equal((await call(other, 'export_data')).status, 200);
      await chmod(folder, 0o700);
    }
    assert.match(other.said(), /Failed to init sandbox db: /);
  } finally {
    // Cleaning up must not hide the failure or leave zantel running.
    await chmod(folder, 0o700).catch(() => {});
    await other.stop();
  }
});

test('a command that arrives during an enable waits and sees the seeded sandbox', async () => {
  const other = await startZantel();
  try {
    const enabling = call(other, 'enable_sandbox_mode', { locale: 'ja-JP' });
    // The file appears once the enable holds the active path; its seeding is still to come.
    while (!existsSync(sandboxFile(other))) await sleep(1);
    const assets = await call(other, 'get_all_assets');
    assert.deepEqual(await enabling, { status: 200, answer: null });
    assert.equal(assets.status, 200);
    assert.equal(assets.answer.length, 11);
    assert.equal((await call(other, 'get_base_currency')).answer, 'JPY');
  } finally {
    await other.stop();
  }
});
