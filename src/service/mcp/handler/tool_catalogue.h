// The tool catalogue: the 19 tools offered to AI clients, each its name, description, input schema and
// the adapter that reads its arguments and runs its body. Static: it reads nothing, the write tools
// are listed too (they refuse when called), and every build is the same, so it is built once per
// process on first use and shared read-only by every session; any thread.
#pragma once

#include "platform/mcp/routers.h"

namespace zantel_lib::service::mcp::handler {

class McpHandler;

const platform::mcp::ToolRouter<McpHandler>& tool_router();

}  // namespace zantel_lib::service::mcp::handler
