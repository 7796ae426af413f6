/*
 * Answers the page's calls about the local MCP server by running McpService inside run_command,
 * which opens no database connection. Start and restart read the active database path at the
 * moment of the call, settle the write permission and hand the service an event sink made from the
 * app handle; the resulting URL is logged and returned.
 */
#include "commands/mcp_commands.h"

#include <unistd.h>

#include "commands/command_frame.h"
#include "commands/mcp_status_json.h"
#include "platform/log/log.h"

namespace zantel_lib::commands::mcp_commands {

namespace {

constexpr std::string_view kTarget = "zantel_lib::commands::mcp_commands";

// The sink is a heap copy of the handle under shared ownership, so it can outlive the `app`
// reference of the call that made it.
std::shared_ptr<const platform::events::EventSink> change_sink(const platform::shell::AppHandle& app) {
  return std::make_shared<platform::shell::AppHandle>(app);
}

// Hands the result on unchanged. A failed start gets no log line here; its error goes on to
// run_command.
platform::Result<std::string> logged_start(platform::Result<std::string> url, bool allow_write) {
  if (url) platform::log::info(kTarget, "MCP Server started at {} (allow_write: {})", *url, allow_write);
  return url;
}

}  // namespace

McpStatus read_status(const McpService& service) {
  McpStatus status;
  status.running = service.running();
  status.port = service.port();
  // Tests the copied flag instead of asking again, so `running` and `url` agree within one answer
  // even if the server stops between the reads.
  if (status.running) status.url = service::mcp_service::server_url(status.port);
  // Asked of the system once: a status poll is the page's most frequent call.
  static const auto pid = static_cast<std::uint32_t>(::getpid());
  status.pid = pid;
  status.allow_write = service.allow_write();
  return status;
}

Answer<McpStatus> get_mcp_status(McpService& service) {
  return run_command("get_mcp_status", [&] { return platform::Result<McpStatus>(read_status(service)); });
}

Answer<void> stop_mcp_server(McpService& service) {
  return run_command("stop_mcp_server", [&] { return service.stop(); });
}

Answer<std::string> start_mcp_server(const platform::shell::AppHandle& app, McpService& service,
                                     AppState& state, std::optional<std::uint16_t> port,
                                     std::optional<bool> allow_write) {
  return run_command("start_mcp_server", [&] {
    if (port) platform::log::info(kTarget, "MCP server requested on port: {}", *port);
    const bool writes = allow_write.value_or(false);
    return logged_start(
        service.start(state.active_db_path(), port.value_or(service::mcp_service::kDefaultPort), writes,
                      change_sink(app)),
        writes);
  });
}

Answer<std::string> restart_mcp_server(const platform::shell::AppHandle& app, McpService& service,
                                       AppState& state, std::optional<bool> allow_write) {
  return run_command("restart_mcp_server", [&] {
    // An absent permission means false, not that of the last run: a server started with writes and
    // restarted without the argument is asked to come back without them.
    const bool writes = allow_write.value_or(false);
    return logged_start(service.restart(state.active_db_path(), writes, change_sink(app)), writes);
  });
}

}  // namespace zantel_lib::commands::mcp_commands
