// The MCP protocol core's reader: one JSON-RPC message text from a client, answered through a handler
// that echoes what it is handed (tool arguments, prompt names, resource addresses), under no session
// version, a settled one and a requested one. Promises checked beyond not crashing: every response is
// one JSON-RPC 2.0 object with an id and exactly one of result and error, an error has an integer
// code and a text message, and only an answered initialize settles a version.
#include <nlohmann/json.hpp>
#include <string>

#include "fuzz_check.h"
#include "platform/json/record.h"
#include "platform/mcp/message.h"

namespace {

namespace json = zantel_lib::platform::json;
namespace mcp = zantel_lib::platform::mcp;
using zantel_fuzz::check;

class EchoHandler : public mcp::ServerHandler {
 public:
  mcp::ServerInfo get_info() const override { return {"2025-06-18", true, true, true, "fuzz", "0", "echo"}; }
  mcp::Answer<mcp::ToolResult> call_tool(mcp::ToolCall call) const override {
    return mcp::ToolResult{call.arguments ? json::write_value(*call.arguments) : call.name, false};
  }
  mcp::Answer<mcp::PromptResult> get_prompt(mcp::PromptCall call) const override {
    return mcp::PromptResult{call.name};
  }
  mcp::Answer<std::vector<mcp::Resource>> list_resources() const override {
    return std::vector<mcp::Resource>{{"zantel://x", "x", "X"}};
  }
  mcp::Answer<mcp::ResourceContents> read_resource(std::string uri) const override {
    if (uri.empty()) return mcp::rpc_error(mcp::kResourceNotFound, "resource_not_found", R"({"uri":""})");
    return mcp::ResourceContents{uri, "text/plain", uri};
  }
};

void check_response(const mcp::MessageOutcome& out) {
  if (!out.response) {
    check(!out.negotiated_version, "a version is settled only with an answer");
    return;
  }
  const std::string& text = *out.response;
  const auto value = json::from_text<nlohmann::json>(text);
  check(value && value->is_object(), "a response is one JSON object", text);
  check(value->value("jsonrpc", "") == "2.0" && value->contains("id"),
        "a response is JSON-RPC 2.0 with an id", text);
  const bool result = value->contains("result"), error = value->contains("error");
  check(result != error, "a response holds a result or an error", text);
  if (error) {
    const auto& e = (*value)["error"];
    check(e.is_object() && e.contains("code") && e["code"].is_number_integer() && e.contains("message") &&
              e["message"].is_string(),
          "an error has an integer code and a text message", text);
    check(!out.negotiated_version, "a refused message settles no version", text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const EchoHandler handler;
  const std::string_view input = zantel_fuzz::as_text(data, size);
  for (const mcp::MessageContext& context :
       {mcp::MessageContext{}, mcp::MessageContext{"2024-11-05", std::nullopt},
        mcp::MessageContext{"2025-06-18", "2026-07-28"}}) {
    check_response(mcp::handle_message(handler, input, context));
  }
  return 0;
}
