// The prompt catalogue: the four prompts with their descriptions, their argument lists (derived from
// the records' root schemas) and the adapters that read the arguments and run the bodies. Built once
// per process on first use and shared read-only; any thread.
#pragma once

#include "platform/mcp/routers.h"

namespace zantel_lib::service::mcp::handler {

const platform::mcp::PromptRouter& prompt_router();

}  // namespace zantel_lib::service::mcp::handler
