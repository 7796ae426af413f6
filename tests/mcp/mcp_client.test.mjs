// The MCP server from a real MCP client: the zantel program started with the web bridge on a
// throw-away data folder (tests/app/bridge_harness.mjs), data made through the UI's commands, the MCP
// server started through start_mcp_server on a free port, then the SDK's Client over its streamable-HTTP
// transport. Run by scripts/test.d/mcp with the build in $ZANTEL_BUILD_DIR.
import assert from 'node:assert/strict';
import net from 'node:net';
import { after, before, test } from 'node:test';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StreamableHTTPClientTransport } from '@modelcontextprotocol/sdk/client/streamableHttp.js';
import { startZantel } from '../app/bridge_harness.mjs';
import { mcpPort, mcpEndpoint } from './test_port.mjs';
import { sampleHierarchy } from '../app/sample_records.mjs';

const endpoint = mcpEndpoint;
const gate =
  'Write operations are disabled. Enable "Allow write operations" in zantel settings and restart the MCP service.';

const { institution, category, asset } = sampleHierarchy();
const valuation = (date, quantity, price) => ({
  asset_id: asset.id, snapshot_date: date, quantity, unit_price: price, currency: 'CNY', exchange_rate: '1', note: null,
});

let zantel;
let events;

function portTaken(port) {
  return new Promise((resolve) => {
    const socket = net.connect({ host: '127.0.0.1', port });
    socket.on('connect', () => {
      socket.destroy();
      resolve(true);
    });
    socket.on('error', () => resolve(false));
  });
}

async function ok(command, args) {
  const answer = await zantel.invoke(command, args);
  assert.equal(answer.status, 200, `${command}: ${answer.text}`);
  return JSON.parse(answer.text);
}

async function connectClient() {
  const client = new Client({ name: 'zantel-tests', version: '1.0.0' });
  await client.connect(new StreamableHTTPClientTransport(new URL(endpoint)));
  return client;
}

// The text of a tool's one content item, parsed.
async function call(client, name, args = {}) {
  const result = await client.callTool({ name, arguments: args });
  assert.equal(result.content.length, 1);
  return { error: result.isError === true, value: JSON.parse(result.content[0].text) };
}

async function refused(promise) {
  try {
    await promise;
  } catch (error) {
    return { code: error.code, message: error.message };
  }
  assert.fail('the call was not refused');
}

before(async () => {
  if (await portTaken(mcpPort)) {
    throw new Error(`port ${mcpPort} is taken by another program: the MCP server listens there, so these tests cannot run`);
  }
  zantel = await startZantel();
  await ok('create_institution', { institution });
  await ok('create_category', { category });
  await ok('create_asset', { asset });
  await ok('upsert_snapshot', { input: valuation('2024-01-01', '10', '100') });
  await ok('upsert_snapshot', { input: valuation('2024-06-01', '10', '110') });
  await ok('add_life_event', { params: { event_date: '2024-03-01', title: 'Moved' } });
  events = await zantel.openEvents();
});

after(async () => {
  await zantel?.stop();
});

test('the server names itself and lists its tools, prompts and resources', async () => {
  assert.equal(await ok('start_mcp_server', { port: mcpPort, allowWrite: false }), endpoint);
  const client = await connectClient();
  assert.deepEqual(client.getServerVersion(), { name: 'zantel-mcp', version: '0.2.0' });
  assert.match(client.getInstructions(), /^zantel MCP service: a local-first AI analysis interface/);
  const tools = (await client.listTools()).tools.map((tool) => tool.name);
  assert.equal(tools.length, 19);
  assert.deepEqual(tools, [...tools].sort());
  assert.ok(tools.includes('get_portfolio_summary') && tools.includes('upsert_snapshot'));
  const prompts = (await client.listPrompts()).prompts.map((prompt) => prompt.name);
  assert.deepEqual(prompts.sort(), [
    'analyze_asset_performance',
    'analyze_portfolio_health',
    'generate_investment_report',
    'rebalance_suggestion',
  ]);
  const prompt = await client.getPrompt({ name: 'analyze_portfolio_health' });
  assert.equal(prompt.messages[0].role, 'user');
  const resources = (await client.listResources()).resources.map((resource) => resource.uri);
  assert.ok(resources.includes('zantel://portfolio/summary'));
  const read = await client.readResource({ uri: 'zantel://settings/base-currency' });
  assert.equal(read.contents.length, 1);
  const templates = (await client.listResourceTemplates()).resourceTemplates;
  assert.equal(templates.length, 3);
  await client.close();
});

test('every tool answers on the data the UI made', async () => {
  const client = await connectClient();
  const answers = {
    list_institutions: {},
    list_categories: {},
    list_assets: { status: 'Active' },
    get_latest_positions: { includeHistory: true },
    get_asset_detail: { assetId: asset.id },
    get_asset_snapshots: { assetId: asset.id },
    get_asset_xirr: { assetId: asset.id },
    get_wealth_timeline: { granularity: 'daily' },
    get_exchange_rate: { fromCurrency: 'CNY', toCurrency: 'CNY', date: '2024-01-01' },
    get_life_events: {},
    get_portfolio_summary: {},
    get_risk_matrix: {},
    get_liquidity_matrix: {},
    search_assets: { keyword: 'Index' },
  };
  const seen = {};
  for (const [name, args] of Object.entries(answers)) {
    const { error, value } = await call(client, name, args);
    assert.equal(error, false, `${name}: ${JSON.stringify(value)}`);
    seen[name] = value;
  }
  assert.deepEqual(seen.list_institutions.map((row) => row.name), ['Harbour Bank']);
  assert.deepEqual(seen.list_assets.map((row) => row.id), [asset.id]);
  assert.equal(seen.get_asset_snapshots.length, 2);
  assert.equal(seen.get_asset_detail.latestSnapshotDate, '2024-06-01');
  assert.equal(seen.get_latest_positions[0].snapshotHistory.length, 2);
  assert.equal(seen.get_wealth_timeline.length, 2);
  assert.deepEqual(seen.get_exchange_rate, { date: '2024-01-01', rate: '1', source: 'zantel Database' });
  assert.deepEqual(seen.get_life_events.map((row) => row.title), ['Moved']);
  assert.deepEqual(seen.search_assets.map((row) => row.id), [asset.id]);
  assert.deepEqual(await call(client, 'search_assets', { keyword: '  ' }), {
    error: true,
    value: { error: true, message: 'Keyword must not be empty' },
  });
  await client.close();
});

test('argument, enumeration and gate errors change nothing', async () => {
  const client = await connectClient();
  const before = await ok('get_all_assets', {});
  const heard = events.events.length;
  const cases = [
    ['list_assets', { status: 'active' }, -32602, 'Invalid status: active'],
    ['get_wealth_timeline', { risk: 'low' }, -32602, 'Invalid risk: low'],
    ['get_asset_detail', {}, -32602, 'failed to deserialize parameters: missing field `assetId`'],
    ['upsert_snapshot', { assetId: asset.id, snapshotDate: '2024-07-01', amount: 1, currency: 'CNY',
      exchangeRate: '1', quantity: '1', unitPrice: '1' }, -32602, gate],
    ['create_asset', { categoryId: category.id, name: 'x', currency: 'CNY', nature: 'Asset', liquidity: 'High',
      risk: 'Low' }, -32602, gate],
    ['update_asset', { assetId: asset.id, name: 'renamed' }, -32602, gate],
    ['add_life_event', { eventDate: '2024-07-01', title: 'x' }, -32602, gate],
    ['export_data', {}, -32602, gate],
    ['no_such_tool', {}, -32602, 'tool not found'],
  ];
  for (const [name, args, code, message] of cases) {
    const error = await refused(client.callTool({ name, arguments: args }));
    assert.equal(error.code, code, name);
    assert.ok(error.message.includes(message), `${name}: ${error.message}`);
  }
  assert.deepEqual(await ok('get_all_assets', {}), before);
  assert.equal(events.events.length, heard);
  await client.close();
});

test('status, stop, the port freed and old sessions refused', async () => {
  const client = await connectClient();
  const running = await ok('get_mcp_status', {});
  assert.deepEqual(Object.keys(running), ['running', 'port', 'url', 'pid', 'allow_write']);
  assert.equal(running.running, true);
  assert.equal(running.url, endpoint);
  assert.equal(running.pid, zantel.pid);
  assert.equal(await ok('stop_mcp_server', {}), null);
  const stopped = await ok('get_mcp_status', {});
  assert.deepEqual(stopped, { running: false, port: mcpPort, url: null, pid: zantel.pid, allow_write: false });
  assert.equal(await portTaken(mcpPort), false);
  const again = await zantel.invoke('stop_mcp_server', {});
  assert.deepEqual(again, { status: 400, text: '"MCP server is not running"' });

  assert.equal(await ok('restart_mcp_server', { allowWrite: true }), endpoint);
  await assert.rejects(client.listTools(), /404|Session not found/);
  await client.close().catch(() => {});
  assert.equal((await ok('get_mcp_status', {})).allow_write, true);
});

test('with writing allowed the writes land and each is announced once', async () => {
  const client = await connectClient();
  const heard = events.events.length;
  const stored = await call(client, 'upsert_snapshot', {
    assetId: asset.id, snapshotDate: '2024-09-01', amount: 1500, currency: 'CNY', exchangeRate: '1',
    quantity: '10', unitPrice: '150',
  });
  assert.equal(stored.error, false, JSON.stringify(stored.value));
  const created = await call(client, 'create_asset', {
    categoryId: category.id, name: 'Gold', currency: 'CNY', nature: 'Asset', liquidity: 'VeryHigh', risk: 'High',
    initialMarketValue: 500,
  });
  assert.equal(created.error, false, JSON.stringify(created.value));
  assert.equal((await call(client, 'update_asset', { assetId: asset.id, name: 'Index fund A' })).value.success, true);
  assert.ok((await call(client, 'add_life_event', { eventDate: '2024-10-01', title: 'Promotion' })).value.eventId);
  const exported = await call(client, 'export_data');
  assert.equal(exported.value.assets.length, 2);
  await events.waitForCount(heard + 4);
  assert.deepEqual(events.events.slice(heard).map((event) => [event.name, event.data]),
    Array(4).fill(['db://changed', '{"source":"mcp"}']));
  const assets = await ok('get_all_assets', {});
  assert.deepEqual(assets.map((row) => row.name).sort(), ['Gold', 'Index fund A']);
  await client.close();
  assert.equal(await ok('stop_mcp_server', {}), null);
});
