// The page's commands for the local MCP server: its status, stop (both on the thread that delivers the
// call), start (a task of the async runtime) and restart (on its blocking pool, since the stop waits
// for the MCP runtime to end). Bodies of the command table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/app_state.h"
#include "commands/outcome.h"
#include "platform/shell/core/app.h"
#include "service/mcp_service.h"

namespace zantel_lib::commands::mcp_commands {

using service::mcp_service::McpService;

// Written with the keys in this order; `url` is null while the server is not running.
struct McpStatus {
  bool running = false;
  std::uint16_t port = 0;
  std::optional<std::string> url;
  std::uint32_t pid = 0;
  bool allow_write = false;
};

McpStatus read_status(const McpService& service);

Answer<McpStatus> get_mcp_status(McpService& service);
Answer<void> stop_mcp_server(McpService& service);
// Listens on `port`, 3100 when none is given; restart keeps the port of the last run.
Answer<std::string> start_mcp_server(const platform::shell::AppHandle& app, McpService& service,
                                     AppState& state, std::optional<std::uint16_t> port,
                                     std::optional<bool> allow_write);
Answer<std::string> restart_mcp_server(const platform::shell::AppHandle& app, McpService& service,
                                       AppState& state, std::optional<bool> allow_write);

}  // namespace zantel_lib::commands::mcp_commands
