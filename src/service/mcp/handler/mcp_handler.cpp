/*
 * Answers the requests of an MCP session by passing each to the part that knows the answer. Tools
 * and prompts are looked up by name in their routers and run by the route found, while resources
 * are listed from constant tables and read through read_resource. Failures found here become
 * protocol errors; what a route answers is returned unchanged.
 */
#include "service/mcp/handler/mcp_handler.h"

#include <nlohmann/json.hpp>

#include "platform/json/writer.h"
#include "service/mcp/handler/prompt_catalogue.h"
#include "service/mcp/handler/server_info.h"
#include "service/mcp/handler/tool_catalogue.h"
#include "service/mcp/resources/catalogue.h"
#include "service/mcp/resources/read_resource.h"

namespace zantel_lib::service::mcp::handler {

namespace rpc = platform::mcp;

McpHandler::McpHandler(std::shared_ptr<const McpServerState> state) : state_(std::move(state)) {}

rpc::ServerInfo McpHandler::get_info() const {
  // The qualification is needed: a bare get_info() would find this member and recurse without end.
  return handler::get_info();
}

rpc::Answer<std::vector<rpc::Tool>> McpHandler::list_tools() const {
  return tool_router().list();
}

rpc::Answer<rpc::ToolResult> McpHandler::call_tool(rpc::ToolCall call) const {
  const auto* route = tool_router().find(call.name);
  if (route == nullptr) return rpc::rpc_error(rpc::kInvalidParams, "tool not found");
  // The route gets this function's own copy of the call, so taking the arguments out of it does
  // not touch the caller's.
  return route->call(*this, call);
}

rpc::Answer<std::vector<rpc::Prompt>> McpHandler::list_prompts() const {
  return prompt_router().list();
}

rpc::Answer<rpc::PromptResult> McpHandler::get_prompt(rpc::PromptCall call) const {
  const auto& router = prompt_router();
  const auto* route = router.find(call.name);
  if (route == nullptr) {
    // The error data lists the registered names, in the form
    // {"available_prompts":["rebalance_suggestion", ...]}.
    platform::json::Writer data;
    data.begin_object();
    data.key("available_prompts");
    data.begin_array();
    for (const auto name : router.names()) data.string(name);
    data.end_array();
    data.end_object();
    return rpc::rpc_error(rpc::kInvalidParams, "prompt '" + call.name + "' not found",
                          std::move(data).take());
  }
  return route->call(call);
}

rpc::Answer<std::vector<rpc::Resource>> McpHandler::list_resources() const {
  std::vector<rpc::Resource> out;
  out.reserve(resources::STATIC_RESOURCES.size());
  for (const auto& r : resources::STATIC_RESOURCES) out.push_back({r.uri, r.name, r.description});
  return out;
}

rpc::Answer<std::vector<rpc::ResourceTemplate>> McpHandler::list_resource_templates() const {
  std::vector<rpc::ResourceTemplate> out;
  out.reserve(resources::RESOURCE_TEMPLATES.size());
  for (const auto& r : resources::RESOURCE_TEMPLATES) out.push_back({r.uri, r.name, r.description});
  return out;
}

rpc::Answer<rpc::ResourceContents> McpHandler::read_resource(std::string uri) const {
  auto read = resources::read_resource(*state_, uri);
  if (!read) return rpc::rpc_error(rpc::kInternalError, read.error().message());
  // The read itself succeeded but found nothing, which is kept apart from the failure above by its
  // own code and the uri as data.
  if (!*read) {
    platform::json::Writer data;
    data.begin_object();
    data.key("uri");
    data.string(uri);
    data.end_object();
    return rpc::rpc_error(rpc::kResourceNotFound, "resource_not_found", std::move(data).take());
  }
  // The uri is moved only here, after the not-found branch has had its use of it.
  return rpc::ResourceContents{std::move(uri), "text/plain", std::move(**read)};
}

}  // namespace zantel_lib::service::mcp::handler
