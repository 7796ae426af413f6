// The real zantel program with too few file descriptors for the connections a hostile local process
// opens: accepting backs off instead of spinning, the log keeps its start-up banner, and the bridge
// serves again once the connections are gone. Run by scripts/test.d/bridge.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { after, before, test } from 'node:test';
import { startZantel } from './bridge_harness.mjs';

let zantel;

before(async () => {
  // Fewer descriptors than the bridge would take connections, so accepting runs out of them.
  zantel = await startZantel({ fileLimit: 48 });
  // The address comes before setup has run; a call is answered only after it, so the flood below
  // meets a started program (setup's database and threads need descriptors too).
  assert.equal((await zantel.invoke('get_settings')).status, 200);
});

after(async () => {
  await zantel?.stop();
});

// User and system CPU time of the process so far, in seconds.
function cpuSeconds(pid) {
  const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100;
}

function connect(port) {
  return new Promise((resolve) => {
    const socket = net.connect({ host: '127.0.0.1', port });
    socket.on('connect', () => resolve(socket));
    socket.on('error', () => resolve(socket));
  });
}

test('out of descriptors the bridge idles, keeps its log, and serves again afterwards', async () => {
  const sockets = await Promise.all(Array.from({ length: 200 }, () => connect(zantel.port)));
  await sleep(500);
  const before = cpuSeconds(zantel.pid);
  await sleep(3000);
  const spent = cpuSeconds(zantel.pid) - before;
  assert.ok(spent < 0.5, `zantel spent ${spent} s of CPU in 3 s while out of descriptors`);

  const log = readFileSync(path.join(zantel.root, 'data', 'app.zantel', 'logs', 'zantel.log'), 'utf8');
  assert.match(log, /zantel v0\.6\.0 starting/);
  const failures = log.split('\n').filter((line) => line.includes('accept failed')).length;
  assert.ok(failures <= 2, `${failures} accept failures logged`);

  for (const socket of sockets) socket.destroy();
  await sleep(1500);
  const page = await zantel.request('GET', '/');
  assert.equal(page.status, 200);
});

// With 64 descriptors and a crowd of 200 connections opened the moment the address appears, that is
// while setup still opens its database, log and runtimes, the start never dies: every start serves a
// command once the crowd is gone, and ends cleanly.
test('a crowd at start-up with few descriptors never ends the start', async () => {
  const kStarts = 6; // most starts died of it before
  for (let start = 0; start < kStarts; start += 1) {
    const crowd = [];
    const zantel = await startZantel({
      fileLimit: 64,
      onAddress(port) {
        for (let i = 0; i < 200; i += 1) crowd.push(connect(port));
      },
    });
    try {
      const sockets = await Promise.all(crowd);
      await sleep(1000);
      assert.equal(await zantel.exited(0), null, `start ${start} ended:\n${zantel.said()}`);
      for (const socket of sockets) socket.destroy();
      const answered = await zantel.invoke('get_settings');
      assert.equal(answered.status, 200, `start ${start}:\n${zantel.said()}`);
      assert.doesNotMatch(zantel.said(), /panic at/);
    } finally {
      await zantel.stop();
    }
  }
});
