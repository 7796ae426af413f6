// What every client session of one MCP server run shares: the database that was active when the
// server started, whether writing was allowed then, and how a write tells the page. Immutable once
// the server runs; any thread.
#pragma once

#include <functional>
#include <string>

namespace zantel_lib::service::mcp {

struct McpServerState {
  std::string db_path;
  bool allow_write = false;
  // Announces a successful write ("db://changed" from "mcp"); empty when the run has no app.
  std::function<void()> notify_change{};
};

}  // namespace zantel_lib::service::mcp
