// What every client session of one MCP server run shares. The data layer reads only the path of the
// database that was active when the server started. Immutable once the server runs; any thread.
#pragma once

#include <string>

namespace zantel_lib::service::mcp {

struct McpServerState {
  std::string db_path;
};

}  // namespace zantel_lib::service::mcp
