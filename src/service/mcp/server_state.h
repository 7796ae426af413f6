// What every client session of one MCP server run shares: the database that was active when the
// server started, whether writing was allowed then, how a write tells the page and how a rate is fetched.
// Immutable once the server runs; any thread.
#pragma once

#include <functional>
#include <string>

#include "platform/error/error.h"

namespace zantel_lib::service::mcp {

struct McpServerState {
  std::string db_path;
  bool allow_write = false;
  // Announces a successful write ("db://changed" from "mcp"); empty when the run has no app.
  std::function<void()> notify_change{};
  // Today's rate from one currency into another, asked of the rate service (it blocks for the request);
  // empty when the run has none. A new asset's first valuation needs it when no rate is stored.
  std::function<platform::Result<std::string>(const std::string& from, const std::string& to)> live_rate{};
};

}  // namespace zantel_lib::service::mcp
