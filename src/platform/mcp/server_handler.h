// The server-handler interface: what the protocol core asks of the program for the methods it does not
// answer itself. One handler per client session; the core calls it from whichever thread serves the
// request, possibly several at once, so an implementation keeps no per-request state. A method the
// handler does not override answers -32601 with the method name.
#pragma once

#include <string>
#include <vector>

#include "platform/mcp/protocol.h"

namespace zantel_lib::platform::mcp {

class ServerHandler {
 public:
  virtual ~ServerHandler() = default;

  // The server information of initialize and server/discover, built anew on each call.
  virtual ServerInfo get_info() const = 0;

  virtual Answer<std::vector<Tool>> list_tools() const;
  virtual Answer<ToolResult> call_tool(ToolCall call) const;
  virtual Answer<std::vector<Prompt>> list_prompts() const;
  virtual Answer<PromptResult> get_prompt(PromptCall call) const;
  virtual Answer<std::vector<Resource>> list_resources() const;
  virtual Answer<std::vector<ResourceTemplate>> list_resource_templates() const;
  virtual Answer<ResourceContents> read_resource(std::string uri) const;
};

}  // namespace zantel_lib::platform::mcp
