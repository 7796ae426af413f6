// The real zantel program keeps to the files of its own data folder: links planted at the names it
// writes are replaced (or, for the database, refuse the start by name) and what they named is left as it
// was; a FIFO where a file is read answers with an error at once. Run by scripts/test.d/bridge.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { closeSync, constants, lstatSync, openSync, readFileSync, statSync } from 'node:fs';
import { chmod, mkdir, symlink, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';
import { startZantel } from './bridge_harness.mjs';

const dataFolder = (root) => path.join(root, 'data', 'app.zantel');

function within(promise, ms, what) {
  return Promise.race([
    promise,
    new Promise((resolve, reject) => setTimeout(() => reject(new Error(`${what}: no answer in ${ms} ms`)), ms)),
  ]);
}

test('links planted where zantel writes are replaced and what they name is untouched', async () => {
  const outsideMetrics = 'x'.repeat(5_600_000);
  const starts = [
    {
      name: 'metrics file, log folder and settings linked',
      async plant(folder, outside) {
        await writeFile(path.join(outside, 'metrics.jsonl'), outsideMetrics);
        await symlink(path.join(outside, 'metrics.jsonl'), path.join(folder, 'ipc-metrics.jsonl'));
        await mkdir(path.join(outside, 'logs'));
        await writeFile(path.join(outside, 'logs', 'other.log'), 'theirs\n');
        await chmod(path.join(outside, 'logs', 'other.log'), 0o644);
        await symlink(path.join(outside, 'logs'), path.join(folder, 'logs'));
        await writeFile(path.join(outside, 'settings.json'), '{"app_lock_enabled": true}');
        await symlink(path.join(outside, 'settings.json'), path.join(folder, 'settings.json'));
      },
      check(folder, outside, said) {
        assert.equal(statSync(path.join(outside, 'metrics.jsonl')).size, outsideMetrics.length);
        assert.equal(statSync(path.join(outside, 'logs', 'other.log')).mode & 0o777, 0o644);
        assert.equal(readFileSync(path.join(outside, 'logs', 'other.log'), 'utf8'), 'theirs\n');
        assert.equal(readFileSync(path.join(outside, 'settings.json'), 'utf8'), '{"app_lock_enabled": true}');
        for (const name of ['ipc-metrics.jsonl', 'logs', 'settings.json']) {
          assert.ok(!lstatSync(path.join(folder, name)).isSymbolicLink(), `${name} is still a link`);
          assert.match(said, new RegExp(`${name} was a symbolic link to`));
        }
        assert.match(readFileSync(path.join(folder, 'logs', 'zantel.log'), 'utf8'), /zantel v0\.6\.0 starting/);
      },
    },
    {
      name: 'log file linked',
      async plant(folder, outside) {
        await writeFile(path.join(outside, 'zantel.log'), 'theirs\n');
        await mkdir(path.join(folder, 'logs'));
        await symlink(path.join(outside, 'zantel.log'), path.join(folder, 'logs', 'zantel.log'));
      },
      check(folder, outside, said) {
        assert.equal(readFileSync(path.join(outside, 'zantel.log'), 'utf8'), 'theirs\n');
        assert.match(said, /zantel\.log was a symbolic link to/);
        assert.match(readFileSync(path.join(folder, 'logs', 'zantel.log'), 'utf8'), /zantel v0\.6\.0 starting/);
      },
    },
  ];
  for (const start of starts) {
    const zantel = await startZantel({
      env: { ZANTEL_METRICS: '1' },
      async prepare(root) {
        await mkdir(dataFolder(root), { recursive: true });
        await mkdir(path.join(root, 'outside'));
        await start.plant(dataFolder(root), path.join(root, 'outside'));
      },
    });
    try {
      assert.equal((await zantel.invoke('get_base_currency')).status, 200, start.name);
      start.check(dataFolder(zantel.root), path.join(zantel.root, 'outside'), zantel.said());
    } finally {
      await zantel.stop();
    }
  }
});

test('a linked database or journal refuses the start and names the file', async () => {
  for (const linked of ['zantel.db', 'zantel.db-journal']) {
    const zantel = await startZantel({
      async prepare(root) {
        await mkdir(dataFolder(root), { recursive: true });
        await symlink(path.join(root, 'nowhere'), path.join(dataFolder(root), linked));
      },
    });
    try {
      assert.equal(await zantel.exited(30000), 101, `${linked}: zantel went on:\n${zantel.said()}`);
      assert.match(zantel.said(), new RegExp(`panic at \\S+: failed to init db: \\S*/${linked} is a symbolic link`));
      assert.throws(() => lstatSync(path.join(zantel.root, 'nowhere')), /ENOENT/);
    } finally {
      await zantel.stop();
    }
  }
});

test('a FIFO where a file is read answers with an error at once and holds nothing', async () => {
  const fifos = [];
  const zantel = await startZantel({
    async prepare(root) {
      await mkdir(dataFolder(root), { recursive: true });
      await mkdir(path.join(root, 'home'), { recursive: true });
      for (const fifo of [path.join(dataFolder(root), 'settings.json'), path.join(root, 'home', 'backup.json')]) {
        execFileSync('mkfifo', [fifo]);
        fifos.push(fifo);
      }
    },
  });
  try {
    const settings = await within(zantel.invoke('get_settings'), 10000, 'get_settings');
    assert.equal(settings.status, 400);
    assert.equal(settings.text, '"Failed to read settings file"');
    const home = await within(
      zantel.invoke('shell:fs.read_text_file', { path: fifos[1] }), 10000, 'fs.read_text_file');
    assert.equal(home.status, 400);
    assert.equal(home.text, JSON.stringify(`cannot read ${fifos[1]}: not a regular file`));
    assert.equal((await within(zantel.invoke('get_base_currency'), 10000, 'get_base_currency')).status, 200);
  } finally {
    // A reader that waited is let go, so that zantel can end.
    for (const fifo of fifos) {
      try {
        closeSync(openSync(fifo, constants.O_WRONLY | constants.O_NONBLOCK));
      } catch {}
    }
    await zantel.stop();
  }
});
