// A running MCP server follows the sandbox switch: after enable and disable it runs again on the same
// port with the same write permission, on the newly active database; a stopped server stays stopped.
// Run by scripts/test.d/mcp with the build in $ZANTEL_BUILD_DIR.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StreamableHTTPClientTransport } from '@modelcontextprotocol/sdk/client/streamableHttp.js';
import { startZantel } from '../app/bridge_harness.mjs';
import { mcpPort, mcpEndpoint } from './test_port.mjs';

const endpoint = mcpEndpoint;
let zantel;

before(async () => {
  zantel = await startZantel();
});
after(async () => {
  await zantel?.stop();
});

async function ok(command, args = {}) {
  const reply = await zantel.invoke(command, args);
  assert.equal(reply.status, 200, `${command}: ${reply.text}`);
  return JSON.parse(reply.text);
}
// A new session for each database: the sessions of a stopped server end with it.
async function tool(name, args = {}) {
  const client = new Client({ name: 'zantel-tests', version: '1.0.0' });
  await client.connect(new StreamableHTTPClientTransport(new URL(endpoint)));
  try {
    const result = await client.callTool({ name, arguments: args });
    assert.notEqual(result.isError, true, result.content[0].text);
    return JSON.parse(result.content[0].text);
  } finally {
    await client.close();
  }
}

test('a server allowed to write moves to the sandbox and back, still writing', async () => {
  assert.equal(await ok('start_mcp_server', { port: mcpPort, allowWrite: true }), endpoint);
  assert.equal((await tool('list_institutions')).length, 0);

  assert.equal(await ok('enable_sandbox_mode', { locale: 'en' }), null);
  assert.deepEqual(await ok('get_mcp_status'), {
    running: true, port: mcpPort, url: endpoint, pid: (await ok('get_mcp_status')).pid, allow_write: true,
  });
  assert.equal((await tool('list_institutions')).length, 8);
  assert.ok((await tool('add_life_event', { eventDate: '2026-02-01', title: 'Sandbox note' })).eventId);
  assert.equal((await ok('list_life_events')).length, 7);

  assert.equal(await ok('disable_sandbox_mode'), null);
  assert.equal((await ok('get_mcp_status')).running, true);
  assert.equal((await tool('list_institutions')).length, 0);
  assert.equal(await ok('stop_mcp_server'), null);

  assert.equal(await ok('enable_sandbox_mode', { locale: 'en' }), null);
  assert.equal((await ok('get_mcp_status')).running, false);
  assert.equal(await ok('disable_sandbox_mode'), null);
});
