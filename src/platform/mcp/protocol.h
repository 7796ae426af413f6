// The records of the MCP protocol as this server speaks it: errors, server information, tools, prompts,
// resources and the calls that reach a handler. Plain values, written to the wire by the protocol core
// (message.h); any thread. Nothing here knows the wealth domain.
#pragma once

#include <array>
#include <expected>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zantel_lib::platform::mcp {

// JSON-RPC and MCP error codes.
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;
inline constexpr int kResourceNotFound = -32002;
inline constexpr int kUnsupportedProtocolVersion = -32022;

// The protocol versions a client may ask for, and the one answered when it asks for another.
inline constexpr std::array<std::string_view, 5> kSupportedVersions{"2024-11-05", "2025-03-26", "2025-06-18",
                                                                    "2025-11-25", "2026-07-28"};
inline constexpr std::string_view kDefaultVersion = "2024-11-05";
// The version under which ping and subscriptions are refused and -32002 travels as -32602.
inline constexpr std::string_view kStatelessVersion = "2026-07-28";

// A JSON-RPC error answer. `data` is compact JSON text, written only when present.
struct RpcError {
  int code = kInternalError;
  std::string message;
  std::optional<std::string> data;
};

// A handler's answer: the result record, or the error that is sent instead.
template <class T>
using Answer = std::expected<T, RpcError>;

inline std::unexpected<RpcError> rpc_error(int code, std::string message,
                                           std::optional<std::string> data = std::nullopt) {
  return std::unexpected(RpcError{code, std::move(message), std::move(data)});
}

// The initialize answer; capabilities declared present are written as empty objects.
struct ServerInfo {
  std::string protocol_version;
  bool prompts = false;
  bool resources = false;
  bool tools = false;
  std::string name;
  std::string version;
  std::string instructions;
};

// A listed tool: name, description and input schema, nothing else. The texts are constants; the schema
// is shared and never changed.
struct Tool {
  std::string_view name;
  std::string_view description;
  std::shared_ptr<const nlohmann::json> input_schema;
};

// The outcome of a tool that ran: one text item, flagged when it reports a failure.
struct ToolResult {
  std::string text;
  bool is_error = false;
};

struct PromptArgument {
  std::string name;
  std::string description;
  bool required = false;
};

// A listed prompt; a prompt without arguments has no argument list at all.
struct Prompt {
  std::string_view name;
  std::string_view description;
  std::optional<std::vector<PromptArgument>> arguments;
};

// A rendered prompt: one user message holding one text item, no description.
struct PromptResult {
  std::string text;
};

struct Resource {
  std::string_view uri;
  std::string_view name;
  std::string_view description;
};

struct ResourceTemplate {
  std::string_view uri_template;
  std::string_view name;
  std::string_view description;
};

// One text content of a read resource.
struct ResourceContents {
  std::string uri;
  std::string mime_type;
  std::string text;
};

// A tools/call or prompts/get as a handler receives it. `arguments` points into the request being
// answered (an object; null when the call carries none or JSON null) and is valid until the answer is
// given; whoever reads it sets it to null, so a call's arguments are taken at most once.
struct ToolCall {
  std::string name;
  const nlohmann::json* arguments = nullptr;
};
struct PromptCall {
  std::string name;
  const nlohmann::json* arguments = nullptr;
};

}  // namespace zantel_lib::platform::mcp
