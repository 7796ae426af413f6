// Reads one zantel:// resource: leases a connection on the server's database, runs the queries and
// computations the URI names and returns the compact JSON text. Called by the MCP handler on the
// thread serving the request; reads never write.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/error/error.h"
#include "service/mcp/server_state.h"

namespace zantel_lib::service::mcp::resources {

// The content, or none when the asset of a detail or XIRR URI does not exist; an unknown URI is the
// error "Unknown resource URI: {uri}".
platform::Result<std::optional<std::string>> read_resource(const McpServerState& state, std::string_view uri);

}  // namespace zantel_lib::service::mcp::resources
