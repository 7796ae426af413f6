/*
 * Default answers for the optional handler methods: each returns the kMethodNotFound error with
 * the JSON-RPC name of its method as the text. An override replaces that one answer and leaves the
 * others as they are. Arguments are taken unnamed and ignored, so the answer is the same for any
 * input.
 */
#include "platform/mcp/server_handler.h"

namespace zantel_lib::platform::mcp {

Answer<std::vector<Tool>> ServerHandler::list_tools() const {
  return rpc_error(kMethodNotFound, "tools/list");
}
Answer<ToolResult> ServerHandler::call_tool(ToolCall) const {
  return rpc_error(kMethodNotFound, "tools/call");
}
Answer<std::vector<Prompt>> ServerHandler::list_prompts() const {
  return rpc_error(kMethodNotFound, "prompts/list");
}
Answer<PromptResult> ServerHandler::get_prompt(PromptCall) const {
  return rpc_error(kMethodNotFound, "prompts/get");
}
Answer<std::vector<Resource>> ServerHandler::list_resources() const {
  return rpc_error(kMethodNotFound, "resources/list");
}
Answer<std::vector<ResourceTemplate>> ServerHandler::list_resource_templates() const {
  return rpc_error(kMethodNotFound, "resources/templates/list");
}
Answer<ResourceContents> ServerHandler::read_resource(std::string) const {
  return rpc_error(kMethodNotFound, "resources/read");
}

}  // namespace zantel_lib::platform::mcp
