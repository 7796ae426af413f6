// The real zantel program, started with the web bridge on a throw-away data folder, checked from the
// outside: commands and their errors over POST /ipc/<command>, the bridge's refusals, the event
// stream (the start-up update check's event, against a local manifest server) and the files it keeps.
// Run by scripts/test.d/bridge with the build in $ZANTEL_BUILD_DIR.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, statSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { startZantel } from './bridge_harness.mjs';

const newer = { version: '9.0.0', url: 'https://zantel.example/download' };

let zantel;
let root;
let token;
let port;
let invoke;
let manifest;
let releaseManifest;
const manifestReleased = new Promise((resolve) => (releaseManifest = resolve));

before(async () => {
  // The manifest answers only once the test listens to the event stream.
  manifest = http.createServer(async (req, res) => {
    await manifestReleased;
    res.writeHead(200, { 'Content-Type': 'application/json' });
    res.end(JSON.stringify(newer));
  });
  await new Promise((resolve) => manifest.listen(0, '127.0.0.1', resolve));
  zantel = await startZantel({
    env: { ZANTEL_UPDATE_MANIFEST_URL: `http://127.0.0.1:${manifest.address().port}/download/latest.json` },
  });
  ({ root, token, port, invoke } = zantel);
});

after(async () => {
  releaseManifest();
  await zantel?.stop();
  manifest?.close();
});

test('commands answer with their result or their error text', async () => {
  const defaults = { webdav: null, biometrics_enabled: null, app_lock_enabled: null, app_lock_password: null };
  const cases = [
    ['get_settings', {}, 200, defaults],
    ['no_such_command', {}, 404, 'Command no_such_command not found'],
    ['Get_Settings', {}, 404, 'Command Get_Settings not found'],
    ['get_asset', { id: 5 }, 400, 'invalid args `id` for command `get_asset`: invalid type: integer `5`, expected a string'],
    ['get_asset', {}, 400, 'invalid args `id` for command `get_asset`: command get_asset missing required key id'],
    ['start_mcp_server', { port: 70000 }, 400,
      'invalid args `port` for command `start_mcp_server`: invalid value: integer `70000`, expected u16'],
  ];
  for (const [command, args, status, answer] of cases) {
    const reply = await invoke(command, args);
    assert.equal(reply.status, status, `${command}: ${reply.text}`);
    assert.deepEqual(JSON.parse(reply.text), answer, command);
  }
});

test('settings saved through the bridge are kept in a private settings.json', async () => {
  const settings = { webdav: null, biometrics_enabled: true, app_lock_enabled: true, app_lock_password: '9f86d0' };
  assert.equal((await invoke('save_settings', { settings })).status, 200);
  const reply = await invoke('get_settings');
  assert.deepEqual(JSON.parse(reply.text), settings);

  const file = path.join(root, 'data', 'app.zantel', 'settings.json');
  assert.equal(statSync(file).mode & 0o777, 0o600);
  assert.deepEqual(JSON.parse(readFileSync(file, 'utf8')), settings);

  // Without a Secret Service a WebDAV password is refused, and the file stays as it was.
  const webdav = { url: 'https://nas.example/dav', username: 'alice', password: 'dav-Pa55word' };
  const refused = await invoke('save_settings', { settings: { ...settings, webdav } });
  assert.equal(refused.status, 400);
  assert.equal(JSON.parse(refused.text), 'Failed to store the WebDAV password in the Secret Service');
  assert.deepEqual(JSON.parse(readFileSync(file, 'utf8')), settings);
});

test('the bridge refuses calls without the token or for another host', async () => {
  const missing = await invoke('get_settings', {}, {});
  assert.equal(missing.status, 401);
  const wrong = await invoke('get_settings', {}, { 'X-Zantel-Token': 'not-the-token' });
  assert.equal(wrong.status, 403);
  const foreignHost = await invoke('get_settings', {}, { 'X-Zantel-Token': token, Host: `evil.example:${port}` });
  assert.equal(foreignHost.status, 403);
  const foreignOrigin = await invoke('get_settings', {}, { 'X-Zantel-Token': token, Origin: 'https://evil.example' });
  assert.equal(foreignOrigin.status, 403);
});

test('the event stream carries the start-up update announcement', async () => {
  const received = await new Promise((resolve, reject) => {
    const req = http.get({ host: '127.0.0.1', port, path: `/ipc/events?token=${token}` }, (res) => {
      assert.equal(res.statusCode, 200);
      assert.match(res.headers['content-type'], /^text\/event-stream/);
      let text = '';
      res.setEncoding('utf8');
      res.on('data', (chunk) => {
        text += chunk;
        if (text.includes(': connected')) releaseManifest();
        const event = text.match(/event: app:\/\/update-available\ndata: (.*)\n\n/);
        if (event) {
          req.destroy();
          resolve(JSON.parse(event[1]));
        }
      });
    });
    req.on('error', reject);
    req.setTimeout(20000, () => req.destroy(new Error(`no update event; zantel said:\n${zantel.said()}`)));
  });
  assert.deepEqual(received, newer);
});

test('the data folder holds the database and the log, and the log never the token', () => {
  const folder = path.join(root, 'data', 'app.zantel');
  assert.ok(existsSync(path.join(folder, 'zantel.db')));
  const log = readFileSync(path.join(folder, 'logs', 'zantel.log'), 'utf8');
  assert.match(log, /\[app\]\[INFO\] zantel v0\.6\.0 starting \(platform: linux, build: release, log level: INFO\)/);
  assert.ok(!log.includes(token));
});

// The address goes out while setup still opens the database: what comes at once must wait for it.
test('a fresh start answers a database call sent the moment its address is out', async () => {
  const fresh = await startZantel();
  try {
    const [page, institutions] = await Promise.all([fresh.request('GET', '/'), fresh.invoke('get_institutions')]);
    assert.equal(page.status, 200);
    assert.equal(institutions.status, 200, institutions.text);
    assert.deepEqual(JSON.parse(institutions.text), []);
  } finally {
    await fresh.stop();
  }
});

// The update check's thread may still be inside libcurl then.
test('stopped the moment its address is out, zantel ends with status 0', async () => {
  for (let start = 0; start < 8; start += 1) await (await startZantel()).stop();
});
