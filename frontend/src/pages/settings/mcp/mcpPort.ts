// The port the panel starts the MCP server with: the field's leading digits, 3100 when they give
// no port. The field's bounds are the server's to judge.
export const DEFAULT_MCP_PORT = 3100;

export function portFromText(text: string): number {
  const digits = /^\s*(\d+)/.exec(text)?.[1];
  const port = digits === undefined ? 0 : Number(digits);
  return port === 0 ? DEFAULT_MCP_PORT : port;
}
