// Sandbox mode: the page switches between the main database and a demonstration database seeded in the
// user's language, and can renew the demonstration database. Only these commands change the active path.
// They run as async tasks; their file and database work runs on the worker that runs them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "commands/app_state.h"
#include "commands/outcome.h"
#include "platform/shell/core/app.h"

namespace zantel_lib::commands::sandbox_commands {

using platform::shell::AppHandle;

// Makes the sandbox database active, creating and migrating it when needed, and seeds it when it holds no
// institution. Holds the active-path lock until the sandbox is ready, so no command starts on it before.
// Null, or the error of creating the database (the main database then stays active).
Answer<void> enable_sandbox_mode(const AppHandle& app, AppState& state,
                                 const std::optional<std::string>& locale);
// Makes the main database active. Null.
Answer<void> disable_sandbox_mode(const AppHandle& app, AppState& state);
// Only in sandbox mode: deletes the sandbox database file with its journals and builds it afresh from the
// seed for `locale`, holding the active-path lock throughout. Null, or the error text.
Answer<void> reset_sandbox_data(const AppHandle& app, AppState& state,
                                const std::optional<std::string>& locale);

// Moves a running MCP server to `db_path`, with the same port and write permission. Never fails towards
// the caller: a failed start is logged and leaves the server stopped.
void restart_mcp_server_if_running(const AppHandle& app, const std::filesystem::path& db_path);

}  // namespace zantel_lib::commands::sandbox_commands
