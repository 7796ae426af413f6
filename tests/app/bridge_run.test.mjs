// The real zantel program, started with the web bridge on a throw-away data folder, checked from the
// outside: commands and their errors over POST /ipc/<command>, the bridge's refusals, the event
// stream (the start-up update check's event, against a local manifest server) and the files it keeps.
// Run by scripts/test.d/bridge with the build in $ZANTEL_BUILD_DIR.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import http from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const zantelPath = path.join(process.env.ZANTEL_BUILD_DIR ?? path.join(repo, 'build'), 'zantel');
const token = randomBytes(16).toString('hex');
const newer = { version: '9.0.0', url: 'https://zantel.example/download' };

let root;
let zantel;
let output = '';
let port;
let manifest;
let releaseManifest;
const manifestReleased = new Promise((resolve) => (releaseManifest = resolve));

// Resolves when the program's output holds `pattern`; fails when it ends first or after `ms`.
function waitForOutput(pattern, ms = 15000) {
  return new Promise((resolve, reject) => {
    const deadline = setTimeout(() => finish(new Error(`no ${pattern} from zantel; it said:\n${output}`)), ms);
    const check = () => {
      const match = output.match(pattern);
      if (match) finish(null, match);
    };
    const ended = (code) => finish(new Error(`zantel ended (${code}) before ${pattern}:\n${output}`));
    function finish(error, match) {
      clearTimeout(deadline);
      zantel.stdout.off('data', check);
      zantel.off('exit', ended);
      error ? reject(error) : resolve(match);
    }
    zantel.stdout.on('data', check);
    zantel.on('exit', ended);
    check();
  });
}

// One request to the bridge with node's own client, so that Host can be set freely.
function request(method, target, { body, headers = {} } = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, method, path: target, headers }, (res) => {
      let text = '';
      res.setEncoding('utf8');
      res.on('data', (chunk) => (text += chunk));
      res.on('end', () => resolve({ status: res.statusCode, text }));
    });
    req.on('error', reject);
    req.end(body);
  });
}

function invoke(command, args = {}, headers = { 'X-Zantel-Token': token }) {
  return request('POST', `/ipc/${command}`, {
    body: JSON.stringify(args),
    headers: { 'Content-Type': 'application/json', ...headers },
  });
}

before(async () => {
  assert.ok(existsSync(zantelPath), `${zantelPath} is missing: build the target zantel first`);
  root = await mkdtemp(path.join(tmpdir(), 'zantel-bridge-'));
  // The manifest answers only once the test listens to the event stream.
  manifest = http.createServer(async (req, res) => {
    await manifestReleased;
    res.writeHead(200, { 'Content-Type': 'application/json' });
    res.end(JSON.stringify(newer));
  });
  await new Promise((resolve) => manifest.listen(0, '127.0.0.1', resolve));

  zantel = spawn(zantelPath, [], {
    env: {
      PATH: process.env.PATH,
      HOME: path.join(root, 'home'),
      XDG_DATA_HOME: path.join(root, 'data'),
      ZANTEL_WEB_BRIDGE: '0',
      ZANTEL_WEB_BRIDGE_TOKEN: token,
      ZANTEL_UPDATE_MANIFEST_URL: `http://127.0.0.1:${manifest.address().port}/download/latest.json`,
      ZANTEL_RATE_SERVICE_URL: 'http://127.0.0.1:9',
      // no Secret Service of the user running the tests
      DBUS_SESSION_BUS_ADDRESS: `unix:path=${path.join(root, 'no-bus')}`,
    },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  zantel.stdout.setEncoding('utf8');
  zantel.stdout.on('data', (chunk) => (output += chunk));
  zantel.stderr.setEncoding('utf8');
  zantel.stderr.on('data', (chunk) => (output += chunk));
  const [, printedPort, printedToken] = await waitForOutput(/zantel web bridge: http:\/\/127\.0\.0\.1:(\d+)\/\?token=(\w+)/);
  port = Number(printedPort);
  assert.equal(printedToken, token);
});

after(async () => {
  releaseManifest();
  if (zantel && zantel.exitCode === null) {
    const exited = new Promise((resolve) => zantel.on('exit', resolve));
    zantel.kill('SIGTERM');
    assert.equal(await exited, 0, `zantel did not end cleanly:\n${output}`);
  }
  manifest?.close();
  if (root) await rm(root, { recursive: true, force: true });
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
    req.setTimeout(20000, () => req.destroy(new Error(`no update event; zantel said:\n${output}`)));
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
