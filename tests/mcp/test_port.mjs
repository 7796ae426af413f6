// The port the MCP server is started on in these tests: the one scripts/test.d/mcp found free, so that
// a program already listening on the usual port does not stop the suite.
export const mcpPort = Number(process.env.ZANTEL_TEST_MCP_PORT ?? 3100);
export const mcpEndpoint = `http://127.0.0.1:${mcpPort}/mcp`;
