// The request handler of one MCP client session: answers tools, prompts and resources over the state
// that every session of the server run shares. Built by the transport for each new session; holds
// nothing that changes, so any number of requests may use it at once from any thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/mcp/server_handler.h"
#include "service/mcp/server_state.h"

namespace zantel_lib::service::mcp::handler {

class McpHandler final : public platform::mcp::ServerHandler {
 public:
  explicit McpHandler(std::shared_ptr<const McpServerState> state);

  // What the tool bodies read: the database path, the write permission, the application handle.
  const McpServerState& state() const { return *state_; }

  platform::mcp::ServerInfo get_info() const override;
  platform::mcp::Answer<std::vector<platform::mcp::Tool>> list_tools() const override;
  // An unknown name is -32602 "tool not found"; otherwise the tool's adapter answers.
  platform::mcp::Answer<platform::mcp::ToolResult> call_tool(platform::mcp::ToolCall call) const override;
  platform::mcp::Answer<std::vector<platform::mcp::Prompt>> list_prompts() const override;
  // An unknown name is -32602 "prompt '{}' not found" with the available prompts as data.
  platform::mcp::Answer<platform::mcp::PromptResult> get_prompt(
      platform::mcp::PromptCall call) const override;
  platform::mcp::Answer<std::vector<platform::mcp::Resource>> list_resources() const override;
  platform::mcp::Answer<std::vector<platform::mcp::ResourceTemplate>> list_resource_templates()
      const override;
  // Reads the database afresh on its own connection; a missing asset is -32002 "resource_not_found"
  // with {"uri"}, every other failure -32603 with its text.
  platform::mcp::Answer<platform::mcp::ResourceContents> read_resource(std::string uri) const override;

 private:
  std::shared_ptr<const McpServerState> state_;
};

}  // namespace zantel_lib::service::mcp::handler
