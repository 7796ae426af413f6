// The server information every MCP client receives at initialize: declared protocol version,
// capabilities (prompts, resources and tools, no notifications or subscriptions), identity and
// instructions. Constant; built anew on each call; any thread.
#pragma once

#include "platform/mcp/protocol.h"

namespace zantel_lib::service::mcp::handler {

platform::mcp::ServerInfo get_info();

}  // namespace zantel_lib::service::mcp::handler
