// Text from outside cannot forge a record of the program's log file: the real zantel with the web
// bridge, fed line breaks, carriage returns, terminal escapes, NUL, NEL and the Unicode line and
// paragraph separators through the page's log command, a command's argument and an MCP tool's argument
// (a currency the overview then fails to convert). Run by scripts/test.d/mcp.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StreamableHTTPClientTransport } from '@modelcontextprotocol/sdk/client/streamableHttp.js';
import { startZantel } from '../app/bridge_harness.mjs';
import { mcpPort, mcpEndpoint } from './test_port.mjs';
import { sampleHierarchy } from '../app/sample_records.mjs';

const forged = (who) =>
  `${who}\n[2000-01-01][07:00:00][app][ERROR] FORGED ${who}\r\x1b[2J\0\u0085\u2028\u2029end`;
// What each path's text starts as in the file: the line break written as an escape. (A command may show
// its argument in a form of its own, as enable_sandbox_mode does its locale, so the rest may differ.)
const escaped = (who) => `${who}\\n[2000-01-01][07:00:00][app][ERROR] FORGED ${who}\\r`;

let zantel;

async function ok(command, args) {
  const answer = await zantel.invoke(command, args);
  assert.equal(answer.status, 200, `${command}: ${answer.text}`);
  return JSON.parse(answer.text);
}

before(async () => {
  zantel = await startZantel({ env: { ZANTEL_LOG: 'debug' } });
});

after(async () => {
  await zantel?.stop();
});

test('every line of the log file is a record of its own, whatever the page, a command or an MCP client sent', async () => {
  await ok('shell:log.write', { level: 3, message: forged('page') });

  await ok('enable_sandbox_mode', { locale: forged('locale') });
  await ok('disable_sandbox_mode', {});

  const { institution, category } = sampleHierarchy();
  await ok('create_institution', { institution });
  await ok('create_category', { category });
  await ok('start_mcp_server', { port: mcpPort, allowWrite: true });
  const client = new Client({ name: 'zantel-tests', version: '1.0.0' });
  await client.connect(new StreamableHTTPClientTransport(new URL(mcpEndpoint)));
  const created = await client.callTool({
    name: 'create_asset',
    arguments: { categoryId: category.id, name: 'Far away', currency: forged('mcp'), nature: 'Asset',
      liquidity: 'High', risk: 'Low', initialQuantity: 0 },
  });
  assert.notEqual(created.isError, true, JSON.stringify(created.content));
  await client.close();
  // Listing the assets converts each to the base currency; no rate is stored for this one, so it is fetched
  // in the background, and the warning that quotes it comes when that fetch has failed.
  await ok('get_all_assets', {});
  await ok('stop_mcp_server', {});

  const file = path.join(zantel.root, 'data', 'app.zantel', 'logs', 'zantel.log');
  const deadline = Date.now() + 15_000;
  let log = readFileSync(file, 'utf8');
  while (!log.includes(escaped('mcp')) && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    log = readFileSync(file, 'utf8');
  }
  for (const who of ['page', 'locale', 'mcp']) assert.ok(log.includes(escaped(who)), `${who} did not reach the log`);
  assert.doesNotMatch(log, /[\r\x1b\0\u0085\u2028\u2029]/);
  const lines = log.split('\n');
  assert.equal(lines.pop(), '');
  for (const line of lines) {
    assert.match(line, /^\[\d{4}-\d\d-\d\d\]\[\d\d:\d\d:\d\d\]\[[^\]]+\]\[(ERROR|WARN|INFO|DEBUG|TRACE)\] /, line);
    assert.ok(!line.startsWith('[2000-01-01][07:00:00]'), line);
  }
});
