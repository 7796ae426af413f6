// The MCP data layer's connection: lent to one tool call or resource read, on the file the server was
// started on, never creating it. The caller holds the lease for the call and uses it on its own thread;
// the worker keeps the connection for its next call (infra/db/connection_lease.h). The queries it runs are
// the read model's (src/read_model); the writes here are the MCP tools' own.
#pragma once

#include <string>

#include "infra/db/connection_lease.h"
#include "platform/error/error.h"
#include "service/mcp/server_state.h"

namespace zantel_lib::service::mcp::db {

using infra::db::Connection;
using infra::db::ConnectionLease;
using platform::Result;

// Fails with "Database file not found: {path}" when no file is there, else lends the standard connection.
Result<ConnectionLease> open_connection(const McpServerState& state);

}  // namespace zantel_lib::service::mcp::db
