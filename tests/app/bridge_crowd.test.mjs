// A crowd of local connections that do nothing locks nobody out: with 500 silent connections and 64
// idle kept-alive ones on each of the web bridge and the MCP server, and 200 event streams on the
// bridge, a command and GET /health are answered and every stream receives the next change. The times
// and the peak memory are reported, not asserted. Run by scripts/test.d/bridge.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import net from 'node:net';
import { performance } from 'node:perf_hooks';
import { after, before, test } from 'node:test';
import { freePort, startZantel } from './bridge_harness.mjs';
import { sampleHierarchy } from './sample_records.mjs';

const kSilent = 500;
const kKeptAlive = 64;
const kStreams = 200;

let zantel;
let mcpPort;
const sockets = [];

function connect(port) {
  return new Promise((resolve, reject) => {
    const socket = net.connect({ host: '127.0.0.1', port });
    socket.on('connect', () => resolve(socket));
    socket.on('error', reject);
    sockets.push(socket);
  });
}

// Sends one kept-alive request and resolves when its answer begins; the connection then idles.
async function keptAlive(port, target) {
  const socket = await connect(port);
  socket.removeAllListeners('error');
  socket.on('error', () => {}); // the server may close an idle connection to make room
  return new Promise((resolve) => {
    socket.once('data', (chunk) => resolve(chunk.toString('latin1').slice(0, 12)));
    socket.write(`GET ${target} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n\r\n`);
  });
}

// One request on a connection of its own; resolves with the status, the body and the time taken.
function timedRequest(port, head) {
  const began = performance.now();
  return new Promise((resolve, reject) => {
    const socket = net.connect({ host: '127.0.0.1', port }, () => socket.write(head));
    let text = '';
    socket.setEncoding('latin1');
    socket.on('data', (chunk) => (text += chunk));
    socket.on('error', reject);
    socket.on('end', () => {
      const status = Number(text.slice(9, 12));
      resolve({ status, body: text.slice(text.indexOf('\r\n\r\n') + 4), ms: performance.now() - began });
    });
  });
}

// The same, failing once `ms` passed without the whole answer.
function answeredWithin(port, head, ms) {
  return Promise.race([
    timedRequest(port, head),
    new Promise((resolve, reject) => setTimeout(() => reject(new Error(`no answer in ${ms} ms`)), ms)),
  ]);
}

function peakMemoryKiB(pid) {
  return Number(readFileSync(`/proc/${pid}/status`, 'utf8').match(/VmHWM:\s+(\d+) kB/)[1]);
}

before(async () => {
  // Room for every connection of the crowd twice over.
  zantel = await startZantel({ fileLimit: 8192 });
  mcpPort = await freePort();
  const started = await zantel.invoke('start_mcp_server', { port: mcpPort, allowWrite: false });
  assert.equal(started.text, JSON.stringify(`http://127.0.0.1:${mcpPort}/mcp`));
});

after(async () => {
  for (const socket of sockets) socket.destroy();
  await zantel?.stop();
});

test('silent, idle and streaming connections lock no command, /health or change event out', async (t) => {
  const peakBefore = peakMemoryKiB(zantel.pid);
  for (const port of [zantel.port, mcpPort]) {
    await Promise.all(Array.from({ length: kSilent }, () => connect(port).then((socket) => socket.on('error', () => {}))));
  }
  // One after another, as a page opens them: a connection that has not sent its head yet may give way.
  for (const [port, target] of [[zantel.port, '/'], [mcpPort, '/health']]) {
    for (let i = 0; i < kKeptAlive; i += 1) assert.equal(await keptAlive(port, target), 'HTTP/1.1 200');
  }
  const streams = [];
  for (let i = 0; i < kStreams; i += 1) streams.push(await zantel.openEvents());

  const body = '{}';
  const command = await timedRequest(zantel.port,
    `POST /ipc/get_base_currency HTTP/1.1\r\nHost: 127.0.0.1:${zantel.port}\r\nX-Zantel-Token: ${zantel.token}\r\n` +
    `Content-Type: application/json\r\nContent-Length: ${body.length}\r\nConnection: close\r\n\r\n${body}`);
  assert.equal(command.status, 200);
  assert.equal(command.body, 'null'); // a new database has no base currency stored yet
  const health = await timedRequest(mcpPort,
    `GET /health HTTP/1.1\r\nHost: 127.0.0.1:${mcpPort}\r\nConnection: close\r\n\r\n`);
  assert.equal(health.status, 200);
  assert.equal(health.body, '{"service":"zantel-mcp","status":"ok","version":"0.2.0"}');

  const { institution } = sampleHierarchy();
  assert.equal((await zantel.invoke('create_institution', { institution })).status, 200);
  await Promise.all(streams.map((stream) => stream.waitForCount(1, 60000)));
  for (const stream of streams) assert.deepEqual(stream.events[0], { name: 'db://changed', data: '{"source":"ui"}' });

  t.diagnostic(`command answered in ${command.ms.toFixed(1)} ms, /health in ${health.ms.toFixed(1)} ms; ` +
    `VmHWM ${peakMemoryKiB(zantel.pid)} kB with the crowd, ${peakBefore} kB before it`);
  for (const stream of streams) stream.close();
});

// Connections that send slowly hold no place for long: 64 bodies trickling a byte at a time and 500
// heads of one byte, on each server. While each crowd stands an authorised command and GET /health are
// answered, every time, well before a crowd could have ended by itself.
test('a crowd that sends slowly or not at all locks no command or /health out', async (t) => {
  const kBound = 10000; // a crowd held both servers for 35 s and more
  const kProbes = 6;
  const body = '{}';
  const command = `POST /ipc/get_base_currency HTTP/1.1\r\nHost: 127.0.0.1:${zantel.port}\r\n` +
    `X-Zantel-Token: ${zantel.token}\r\nContent-Type: application/json\r\nContent-Length: ${body.length}\r\n` +
    `Connection: close\r\n\r\n${body}`;
  const health = `GET /health HTTP/1.1\r\nHost: 127.0.0.1:${mcpPort}\r\nConnection: close\r\n\r\n`;
  const trickleHeads = {
    [zantel.port]: `POST /ipc/get_base_currency HTTP/1.1\r\nHost: 127.0.0.1:${zantel.port}\r\n` +
      `X-Zantel-Token: ${zantel.token}\r\nContent-Type: application/json\r\nContent-Length: 1000000\r\n\r\n`,
    [mcpPort]: `POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:${mcpPort}\r\nContent-Type: application/json\r\n` +
      `Accept: application/json, text/event-stream\r\nContent-Length: 1000000\r\n\r\n`,
  };
  const crowds = {
    trickling: (port) => ({ count: 64, first: trickleHeads[port], every: 1000 }),
    'one byte at connect': () => ({ count: 500, first: 'P', every: 0 }),
  };
  const times = [];
  for (const [name, crowdOf] of Object.entries(crowds)) {
    const crowd = [];
    const timers = [];
    for (const port of [zantel.port, mcpPort]) {
      const { count, first, every } = crowdOf(port);
      const opened = await Promise.all(Array.from({ length: count }, () => connect(port)));
      for (const socket of opened) {
        socket.on('error', () => {}); // the server may give its place away
        socket.write(first);
        if (every) timers.push(setInterval(() => socket.writable && socket.write('x'), every));
      }
      crowd.push(...opened);
    }
    try {
      for (let i = 0; i < kProbes; i += 1) {
        const answered = await answeredWithin(zantel.port, command, kBound);
        assert.equal(answered.status, 200, `${name}: the command`);
        const checked = await answeredWithin(mcpPort, health, kBound);
        assert.equal(checked.status, 200, `${name}: /health`);
        times.push(`${name}: ${answered.ms.toFixed(0)}/${checked.ms.toFixed(0)} ms`);
        await new Promise((resolve) => setTimeout(resolve, 1000));
      }
    } finally {
      for (const timer of timers) clearInterval(timer);
      for (const socket of crowd) socket.destroy();
    }
  }
  t.diagnostic(`command/health answered in ${times.join(', ')}`);
});
