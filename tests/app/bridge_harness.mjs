// Starts the real zantel program with the web bridge on a throw-away data folder and talks to it over
// HTTP: plain requests, command calls (POST /ipc/<command>) and the event stream. Shared by the
// scripted bridge tests; the build comes from $ZANTEL_BUILD_DIR (default build/).
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { existsSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import http from 'node:http';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const zantelPath = path.join(process.env.ZANTEL_BUILD_DIR ?? path.join(repo, 'build'), 'zantel');

// A loopback port free at the moment of asking.
export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Starts zantel and resolves once it printed the bridge address. `env` adds to (or overrides) the
// environment; by default the update check and the rate service point at a closed loopback port.
// `fileLimit` caps the program's open descriptors (ulimit -n); `prepare(root)` runs before the start,
// with the data folder's parent at `${root}/data` and HOME at `${root}/home`. `onAddress(port)` runs the
// moment the address line appears.
export async function startZantel({ env = {}, fileLimit, prepare, onAddress } = {}) {
  assert.ok(existsSync(zantelPath), `${zantelPath} is missing: build the target zantel first`);
  const root = await mkdtemp(path.join(tmpdir(), 'zantel-bridge-'));
  if (prepare) await prepare(root);
  const token = randomBytes(16).toString('hex');
  const [program, args] = fileLimit
    ? ['/bin/sh', ['-c', `ulimit -n ${Number(fileLimit)} && exec "$0"`, zantelPath]]
    : [zantelPath, []];
  const child = spawn(program, args, {
    env: {
      PATH: process.env.PATH,
      HOME: path.join(root, 'home'),
      XDG_DATA_HOME: path.join(root, 'data'),
      ZANTEL_WEB_BRIDGE: '0',
      ZANTEL_WEB_BRIDGE_TOKEN: token,
      ZANTEL_UPDATE_MANIFEST_URL: 'http://127.0.0.1:9/download/latest.json',
      ZANTEL_RATE_SERVICE_URL: 'http://127.0.0.1:9',
      // no Secret Service of the user running the tests
      DBUS_SESSION_BUS_ADDRESS: `unix:path=${path.join(root, 'no-bus')}`,
      ...env,
    },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  const exit = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  for (const stream of [child.stdout, child.stderr]) {
    stream.setEncoding('utf8');
    stream.on('data', (chunk) => (output += chunk));
  }
  const said = () => output;

  const pattern = /zantel web bridge: http:\/\/127\.0\.0\.1:(\d+)\/\?token=(\w+)/;
  const [, printedPort, printedToken] = await new Promise((resolve, reject) => {
    const deadline = setTimeout(() => finish(new Error(`no bridge address from zantel; it said:\n${output}`)), 15000);
    const check = () => {
      const match = output.match(pattern);
      if (match) {
        onAddress?.(Number(match[1]));
        finish(null, match);
      }
    };
    const ended = (code) => finish(new Error(`zantel ended (${code}) before printing its address:\n${output}`));
    function finish(error, match) {
      clearTimeout(deadline);
      child.stdout.off('data', check);
      child.off('exit', ended);
      error ? reject(error) : resolve(match);
    }
    child.stdout.on('data', check);
    child.on('exit', ended);
    check();
  });
  assert.equal(printedToken, token);
  const port = Number(printedPort);

  // One request with node's own client, so that Host can be set freely.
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

  // Opens /ipc/events and resolves once the stream is connected. `events` collects every event as
  // { name, data } in arrival order; `waitForCount(n)` resolves when at least n have arrived.
  function openEvents() {
    return new Promise((resolve, reject) => {
      const events = [];
      const waiters = [];
      const settle = () => {
        for (const waiter of [...waiters]) {
          if (events.length >= waiter.count) {
            clearTimeout(waiter.deadline);
            waiters.splice(waiters.indexOf(waiter), 1);
            waiter.resolve(events);
          }
        }
      };
      const req = http.get({ host: '127.0.0.1', port, path: `/ipc/events?token=${token}` }, (res) => {
        if (res.statusCode !== 200) return reject(new Error(`event stream answered ${res.statusCode}`));
        let text = '';
        let connected = false;
        res.setEncoding('utf8');
        res.on('data', (chunk) => {
          text += chunk;
          let end;
          while ((end = text.indexOf('\n\n')) !== -1) {
            const frame = text.slice(0, end);
            text = text.slice(end + 2);
            const lines = frame.split('\n');
            const name = lines.find((line) => line.startsWith('event: '))?.slice(7);
            const data = lines.filter((line) => line.startsWith('data: ')).map((line) => line.slice(6));
            if (name) events.push({ name, data: data.join('\n') });
            if (!connected && frame.includes(': connected')) {
              connected = true;
              resolve({
                events,
                waitForCount(count, ms = 15000) {
                  return new Promise((done, fail) => {
                    const waiter = { count, resolve: done };
                    waiter.deadline = setTimeout(() => {
                      waiters.splice(waiters.indexOf(waiter), 1);
                      fail(new Error(`${events.length} of ${count} events arrived; zantel said:\n${output}`));
                    }, ms);
                    waiters.push(waiter);
                    settle();
                  });
                },
                close: () => req.destroy(),
              });
            }
          }
          settle();
        });
      });
      req.on('error', (error) => (error.code === 'ECONNRESET' ? undefined : reject(error)));
    });
  }

  // Ends zantel with SIGTERM, checks that it ended cleanly and removes the data folder.
  async function stop() {
    if (child.exitCode === null) {
      const exited = new Promise((resolve) => child.on('exit', resolve));
      child.kill('SIGTERM');
      assert.equal(await exited, 0, `zantel did not end cleanly:\n${output}`);
    }
    await rm(root, { recursive: true, force: true });
  }

  // The exit status once zantel ended, or null when it still runs after `ms`.
  function exited(ms) {
    return Promise.race([exit, new Promise((resolve) => setTimeout(() => resolve(null), ms))]);
  }

  return { root, port, token, pid: child.pid, said, request, invoke, openEvents, stop, exited };
}
