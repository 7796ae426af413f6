/*
 * Turns one JSON-RPC message text into at most one response text. handle_message() parses and
 * checks the envelope, settles the id and the protocol version, and passes the request to
 * initialize() or dispatch(). Those read the parameters, ask the handler where needed, and let the
 * wire functions write the result. Request puts the same envelope around results and errors. The
 * parsed message stays alive in handle_message() for the whole exchange, because ids, parameters
 * and call arguments are passed on as pointers into it.
 */
#include "platform/mcp/message.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/json/record.h"
#include "platform/mcp/wire.h"

namespace zantel_lib::platform::mcp {

namespace {

using Writer = platform::json::Writer;

// JSON text, not a string value: it is spliced in as the id when the request's own id cannot be
// used.
constexpr std::string_view kNullId = "null";

// Gives a quoted and escaped JSON string that can be spliced into a response built by hand.
std::string string_text(std::string_view text) {
  Writer w;
  w.string(text);
  return std::move(w).take();
}

bool is_supported(std::string_view version) {
  return std::ranges::find(kSupportedVersions, version) != kSupportedVersions.end();
}

// One request being answered: its id as written back, and the version rules that apply to it.
struct Request {
  // Already JSON text, so a string id carries its quotes: `"a"` or `7`. It is inserted without
  // further escaping.
  std::string id;
  bool stateless = false;  // under kStatelessVersion

  std::string error(const RpcError& e) const {
    // Under the stateless version -32002 goes out as -32602; other codes pass unchanged.
    const int code = stateless && e.code == kResourceNotFound ? kInvalidParams : e.code;
    std::string out = R"({"jsonrpc":"2.0","id":)" + id + R"(,"error":{"code":)" + std::to_string(code) +
                      R"(,"message":)" + string_text(e.message);
    // Inserted unquoted, so `data` has to be complete JSON text already.
    if (e.data) out += R"(,"data":)" + *e.data;
    return out + "}}";
  }

  // `members` writes the result object's members; resource results also say they are complete under
  // the stateless version.
  template <class Members>
  std::string result(Members&& members, bool resource_result = false) const {
    Writer w;
    w.begin_object();
    // `members` runs inside the open object and must close whatever it opens; writing nothing
    // gives `{}`.
    members(w);
    if (stateless && resource_result) {
      w.key("resultType");
      w.string("complete");
    }
    w.end_object();
    return R"({"jsonrpc":"2.0","id":)" + id + R"(,"result":)" + std::move(w).take() + "}";
  }

  template <class T, class Write>
  std::string answer(const Answer<T>& a, Write&& write, bool resource_result = false) const {
    // The error replaces the whole result, so `write` runs only when there is a value.
    if (!a) return error(a.error());
    return result([&](Writer& w) { write(w, *a); }, resource_result);
  }
};

std::string invalid_request(std::string_view message) {
  return Request{std::string(kNullId)}.error({kInvalidRequest, std::string(message), std::nullopt});
}

std::string invalid_params(const Request& request, std::string_view message) {
  return request.error({kInvalidParams, std::string(message), std::nullopt});
}

// A null `object` gives null, so absent params can be passed straight in. A member holding JSON
// null still gives a non-null pointer, which callers test separately. The pointer is valid as long
// as the parsed message.
const nlohmann::json* member(const nlohmann::json* object, std::string_view key) {
  if (object == nullptr) return nullptr;
  const auto it = object->find(key);
  return it == object->end() ? nullptr : &*it;
}

// A missing member and one that is not a string look the same to the caller.
const std::string* text_member(const nlohmann::json* object, std::string_view key) {
  const nlohmann::json* v = member(object, key);
  return v != nullptr && v->is_string() ? &v->get_ref<const std::string&>() : nullptr;
}

// The error data repeats the version asked for beside the supported list, so that the client can
// choose another.
std::string unsupported_version(const Request& request, std::string_view requested) {
  Writer w;
  w.begin_object();
  w.key("requested");
  w.string(requested);
  w.key("supported");
  wire::supported_versions(w);
  w.end_object();
  return request.error({kUnsupportedProtocolVersion, "Unsupported protocol version", std::move(w).take()});
}

MessageOutcome initialize(const ServerHandler& handler, const Request& request,
                          const nlohmann::json* params) {
  const std::string* requested = text_member(params, "protocolVersion");
  if (requested == nullptr)
    return {invalid_params(request, R"(Invalid params: "protocolVersion" must be a string)"), {}};
  // A supported version is echoed, so "2025-06-18" stays as it is; an unknown one is answered with
  // kDefaultVersion rather than an error.
  std::string version = is_supported(*requested) ? *requested : std::string(kDefaultVersion);
  const ServerInfo info = handler.get_info();
  std::string response = request.result([&](Writer& w) { wire::server_info(w, info, version); });
  // The version is moved only now, after the response that refers to it has been written.
  return {std::move(response), std::move(version)};
}

// A tools/call or prompts/get: a text name and, when present and not null, an object of arguments.
template <class Call>
std::optional<std::string> read_call(const Request& request, const nlohmann::json* params, Call& call) {
  // Returns the finished error response, or nullopt once `call` is filled; a refused call is left
  // untouched.
  const std::string* name = text_member(params, "name");
  if (name == nullptr) return invalid_params(request, R"(Invalid params: "name" must be a string)");
  const nlohmann::json* arguments = member(params, "arguments");
  // JSON null counts as no arguments.
  if (arguments != nullptr && arguments->is_null()) arguments = nullptr;
  if (arguments != nullptr && !arguments->is_object()) {
    return invalid_params(request, R"(Invalid params: "arguments" must be an object)");
  }
  call.name = *name;
  // Points into the message being answered and is not a copy, so the handler must not keep it
  // beyond the answer.
  call.arguments = arguments;
  return std::nullopt;
}

// Method names are compared exactly. Parameters are checked before the handler is asked, and an
// unmatched method falls through to the -32601 at the end, with its name as the message.
std::string dispatch(const ServerHandler& handler, const Request& request, std::string_view method,
                     const nlohmann::json* params) {
  if (method == "ping") {
    // Under the stateless version ping gets the same answer as an unknown method.
    if (request.stateless) return request.error({kMethodNotFound, std::string(method), std::nullopt});
    return request.result([](Writer&) {});
  }
  if (method == "server/discover") {
    const ServerInfo info = handler.get_info();
    return request.result([&](Writer& w) {
      w.key("supportedVersions");
      wire::supported_versions(w);
      // No negotiated version is passed here, unlike in initialize(), as nothing has been settled.
      wire::server_info(w, info, std::nullopt);
    });
  }
  if (method == "completion/complete") {
    // The completion list is always empty, and the parameters are not looked at.
    return request.result([](Writer& w) {
      w.key("completion");
      w.begin_object();
      w.key("values");
      w.begin_array();
      w.end_array();
      w.end_object();
    });
  }
  if (method == "tools/list") return request.answer(handler.list_tools(), wire::tools);
  if (method == "tools/call") {
    ToolCall call;
    if (auto refused = read_call(request, params, call)) return *refused;
    return request.answer(handler.call_tool(std::move(call)), wire::tool_result);
  }
  if (method == "prompts/get") {
    PromptCall call;
    if (auto refused = read_call(request, params, call)) return *refused;
    return request.answer(handler.get_prompt(std::move(call)), wire::prompt_result);
  }
  if (method == "prompts/list") return request.answer(handler.list_prompts(), wire::prompts);
  // The `true` marks a resource result, which adds "resultType" under the stateless version.
  if (method == "resources/list") return request.answer(handler.list_resources(), wire::resources, true);
  if (method == "resources/templates/list") {
    return request.answer(handler.list_resource_templates(), wire::resource_templates, true);
  }
  if (method == "resources/read") {
    const std::string* uri = text_member(params, "uri");
    if (uri == nullptr) return invalid_params(request, R"(Invalid params: "uri" must be a string)");
    return request.answer(handler.read_resource(*uri), wire::resource_contents, true);
  }
  // resources/subscribe, logging/setLevel, tasks/*, subscriptions/listen and every unknown method.
  return request.error({kMethodNotFound, std::string(method), std::nullopt});
}

}  // namespace

MessageOutcome handle_message(const ServerHandler& handler, std::string_view text,
                              const MessageContext& context) {
  auto parsed = platform::json::from_text<nlohmann::json>(text);
  // Without a parsed message there is no id to return, so the error carries null.
  if (!parsed)
    return {Request{std::string(kNullId)}.error({kParseError, parsed.error().message(), std::nullopt}), {}};
  const nlohmann::json& message = *parsed;
  if (!message.is_object()) return {invalid_request("Invalid request: expected one JSON-RPC 2.0 object"), {}};
  const std::string* jsonrpc = text_member(&message, "jsonrpc");
  if (jsonrpc == nullptr || *jsonrpc != "2.0") {
    return {invalid_request(R"(Invalid request: "jsonrpc" must be "2.0")"), {}};
  }
  const nlohmann::json* id = member(&message, "id");
  const nlohmann::json* method = member(&message, "method");
  if (method == nullptr) {
    // A response of the client to a request of ours: nothing to answer.
    if (id != nullptr && (message.contains("result") || message.contains("error"))) return {};
    return {invalid_request(R"(Invalid request: "method" must be a string)"), {}};
  }
  // Checked before the id, so a method of the wrong type is reported even when the message has no
  // id.
  if (!method->is_string()) return {invalid_request(R"(Invalid request: "method" must be a string)"), {}};
  // Nothing is dispatched for a notification, whatever its method. An explicit `"id": null` does
  // not count as absent and is refused below.
  if (id == nullptr) return {};  // a notification: handled by being accepted
  if (!id->is_string() && !id->is_number()) {
    return {invalid_request(R"(Invalid request: "id" must be a string or a number)"), {}};
  }

  Request request{platform::json::write_value(*id)};
  const std::string& name = method->get_ref<const std::string&>();
  const nlohmann::json* params = member(&message, "params");
  // Null params count as absent; a method that needs a member then refuses through text_member().
  if (params != nullptr && params->is_null()) params = nullptr;
  if (params != nullptr && !params->is_object()) {
    return {invalid_params(request, R"(Invalid params: "params" must be an object)"), {}};
  }
  // Comes before the version check, so an unsupported requested version does not block initialize,
  // which negotiates from its own params.
  if (name == "initialize") return initialize(handler, request, params);

  if (context.requested_version && !is_supported(*context.requested_version)) {
    return {unsupported_version(request, *context.requested_version), {}};
  }
  const auto& version = context.requested_version ? context.requested_version : context.session_version;
  // With neither version known the comparison is false, and the request follows the ordinary
  // rules.
  request.stateless = version == kStatelessVersion;
  return {dispatch(handler, request, name, params), {}};
}

}  // namespace zantel_lib::platform::mcp
