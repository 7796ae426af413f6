// The wire forms of the result records, as the members of a JSON-RPC result object. Used only by the
// protocol core (message.cpp); pure functions, any thread.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/json/writer.h"
#include "platform/mcp/protocol.h"

namespace zantel_lib::platform::mcp::wire {

// Writes the members, without the braces of the result object.
// "protocolVersion" (initialize only), then "capabilities", "serverInfo" and "instructions".
void server_info(json::Writer& w, const ServerInfo& info, std::optional<std::string_view> protocol_version);
void supported_versions(json::Writer& w);
void tools(json::Writer& w, const std::vector<Tool>& tools);
void tool_result(json::Writer& w, const ToolResult& result);
void prompts(json::Writer& w, const std::vector<Prompt>& prompts);
void prompt_result(json::Writer& w, const PromptResult& result);
void resources(json::Writer& w, const std::vector<Resource>& resources);
void resource_templates(json::Writer& w, const std::vector<ResourceTemplate>& templates);
void resource_contents(json::Writer& w, const ResourceContents& contents);

}  // namespace zantel_lib::platform::mcp::wire
