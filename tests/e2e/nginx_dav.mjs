// Debian's nginx as a WebDAV server for the browser flows: one process on a free loopback port with a
// private prefix (configuration, htpasswd, DAV folder, temporary folders and logs inside it), PUT with
// full put paths, Basic authentication for one user.
import { spawn } from 'node:child_process';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { freePort } from '../app/bridge_harness.mjs';

const config = (prefix, port) => `daemon off;
master_process off;
worker_processes 1;
pid ${prefix}/nginx.pid;
error_log ${prefix}/logs/error.log;
events { worker_connections 32; }
http {
  access_log off;
  client_body_temp_path ${prefix}/tmp/body;
  proxy_temp_path ${prefix}/tmp/proxy;
  fastcgi_temp_path ${prefix}/tmp/fastcgi;
  uwsgi_temp_path ${prefix}/tmp/uwsgi;
  scgi_temp_path ${prefix}/tmp/scgi;
  client_max_body_size 0;
  server {
    listen 127.0.0.1:${port};
    location /dav/ {
      root ${prefix}/www;
      dav_methods PUT;
      create_full_put_path on;
      auth_basic "zantel test";
      auth_basic_user_file ${prefix}/htpasswd;
    }
  }
}
`;

const accepts = (port) =>
  new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1');
    socket.on('connect', () => {
      socket.destroy();
      resolve(true);
    });
    socket.on('error', () => resolve(false));
  });

// Resolves once nginx accepts connections; `url` is the served collection, `stop()` ends nginx and
// removes its prefix.
export async function startNginxDav(user, password) {
  const prefix = await mkdtemp(path.join(tmpdir(), 'zantel-dav-'));
  for (const folder of ['www/dav', 'logs', 'tmp']) await mkdir(path.join(prefix, folder), { recursive: true });
  await writeFile(path.join(prefix, 'htpasswd'), `${user}:{PLAIN}${password}\n`);
  const port = await freePort();
  await writeFile(path.join(prefix, 'nginx.conf'), config(prefix, port));
  // Debian keeps nginx in /usr/sbin; its output goes nowhere, so it never holds the runner's pipes.
  const child = spawn('/usr/sbin/nginx', ['-p', `${prefix}/`, '-c', path.join(prefix, 'nginx.conf'), '-e', path.join(prefix, 'logs/error.log')], {
    stdio: 'ignore',
  });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  const deadline = Date.now() + 10000;
  while (!(await accepts(port))) {
    if (child.exitCode !== null || Date.now() > deadline) {
      child.kill();
      const log = await readFile(path.join(prefix, 'logs/error.log'), 'utf8').catch(() => '');
      throw new Error(`nginx did not start: ${log}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  return {
    url: `http://127.0.0.1:${port}/dav`,
    folder: path.join(prefix, 'www/dav'),
    async stop() {
      child.kill('SIGTERM');
      await exited;
      await rm(prefix, { recursive: true, force: true });
    },
  };
}
