#include "service/mcp/db/connection.h"

#include <fmt/format.h>

#include <filesystem>
#include <system_error>

namespace zantel_lib::service::mcp::db {

Result<ConnectionLease> open_connection(const McpServerState& state) {
  std::error_code ec;
  const auto status = std::filesystem::status(state.db_path, ec);
  // Opening with the create flag would leave an empty database behind; a missing file is an error.
  if (ec || !std::filesystem::exists(status))
    return platform::fail(fmt::format("Database file not found: {}", state.db_path));
  return infra::db::lease_connection(state.db_path);
}

}  // namespace zantel_lib::service::mcp::db
