/*
 * Feeds JSON-RPC texts to handle_message and compares the complete reply text, so key order, error
 * codes and wording are all fixed here. A request must pass the checks on its envelope and its
 * params before the fake handler's turn comes; some methods are answered without it, from get_info
 * or with a constant result. MessageContext adds the protocol version of the session and of the
 * single request, which changes some answers. The router test at the end stands apart and needs no
 * message.
 */
#include "platform/mcp/message.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/mcp/routers.h"

namespace zantel_lib::platform::mcp {
namespace {

// Answers every method with something recognisable, and keeps what the last call carried.
class FakeHandler : public ServerHandler {
 public:
  // The version given here is the one an initialize falls back to. The quotes in the instructions
  // show that handler text is escaped when it is put into a reply.
  ServerInfo get_info() const override {
    return {"2024-11-05", true, true, true, "srv", "1.0", "Say \"hi\""};
  }
  // The method is const, hence the mutable members that record the call. "none" marks absent
  // arguments, which an empty object, dumped as "{}", could not be told from.
  Answer<ToolResult> call_tool(ToolCall call) const override {
    last_name = call.name;
    last_arguments = call.arguments ? call.arguments->dump() : "none";
    return ToolResult{"{\"ok\":true}", false};
  }
  Answer<std::vector<Resource>> list_resources() const override {
    return std::vector<Resource>{{"a://x", "x", "X"}};
  }
  // The uri "gone" takes the error path. Its data is JSON text already, and the replies below
  // carry it as an object, not as a quoted string.
  Answer<ResourceContents> read_resource(std::string uri) const override {
    if (uri == "gone") return rpc_error(kResourceNotFound, "resource_not_found", R"({"uri":"gone"})");
    return ResourceContents{uri, "text/plain", "{}"};
  }

  mutable std::string last_name;
  mutable std::string last_arguments;
};

std::string answer(const ServerHandler& h, std::string_view text, MessageContext context = {}) {
  auto out = handle_message(h, text, context);
  return out.response.value_or("<none>");
}

// A requested version has to match a supported one exactly: "2025-06-18 " with its trailing space
// is treated like the unknown "1999-01-01", and both get the "2024-11-05" of get_info instead of
// an error.
TEST(McpMessage, InitializeEchoesASupportedVersionAndFallsBackOtherwise) {
  FakeHandler h;
  const std::string info =
      R"("capabilities":{"prompts":{},"resources":{},"tools":{}},"serverInfo":{"name":"srv","version":"1.0"},)"
      R"("instructions":"Say \"hi\""})";
  struct Case {
    const char* requested;
    const char* answered;
  } cases[] = {{"2025-06-18", "2025-06-18"},
               {"2024-11-05", "2024-11-05"},
               {"2026-07-28", "2026-07-28"},
               {"2025-06-18 ", "2024-11-05"},
               {"1999-01-01", "2024-11-05"}};
  for (const auto& c : cases) {
    const std::string text =
        std::string(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":")") +
        c.requested + R"(","capabilities":{},"clientInfo":{"name":"t","version":"0"}}})";
    auto out = handle_message(h, text, {});
    EXPECT_EQ(out.response, std::string(R"({"jsonrpc":"2.0","id":1,"result":{"protocolVersion":")") +
                                c.answered + "\"," + info + "}")
        << c.requested;
    // The agreed version is also handed out beside the reply, so a caller need not parse the JSON
    // to learn it.
    EXPECT_EQ(out.negotiated_version, c.answered);
  }
}

// FakeHandler overrides nothing for ping or completion, and discovery draws on get_info alone. The
// id comes back in the type it was sent in: "p" stays a string, 2 stays a number.
TEST(McpMessage, AnswersThePlainMethodsItself) {
  FakeHandler h;
  struct Case {
    const char* request;
    const char* response;
  } cases[] = {
      {R"({"jsonrpc":"2.0","id":"p","method":"ping"})", R"({"jsonrpc":"2.0","id":"p","result":{}})"},
      {R"({"jsonrpc":"2.0","id":2,"method":"completion/complete","params":{"ref":{}}})",
       R"({"jsonrpc":"2.0","id":2,"result":{"completion":{"values":[]}}})"},
      {R"({"jsonrpc":"2.0","id":3,"method":"server/discover"})",
       R"({"jsonrpc":"2.0","id":3,"result":{"supportedVersions":["2024-11-05","2025-03-26","2025-06-18","2025-11-25",)"
       R"("2026-07-28"],"capabilities":{"prompts":{},"resources":{},"tools":{}},)"
       R"("serverInfo":{"name":"srv","version":"1.0"},"instructions":"Say \"hi\""}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(answer(h, c.request), c.response) << c.request;
}

TEST(McpMessage, MethodsNotServedAnswerTheMethodNameAsTheWholeMessage) {
  FakeHandler h;  // does not override tools/list or prompts: the interface's defaults answer
  for (const char* method : {"resources/subscribe", "resources/unsubscribe", "logging/setLevel",
                             "subscriptions/listen", "tasks/get", "tasks/update", "tasks/cancel", "no/such",
                             "tools/list", "prompts/list", "resources/templates/list"}) {
    // The error message is the bare method name, with nothing around it. tools/list and
    // prompts/list end here too, although get_info announces both capabilities: what is announced
    // does not make a list method served.
    const std::string text = std::string(R"({"jsonrpc":"2.0","id":7,"method":")") + method + R"("})";
    EXPECT_EQ(answer(h, text), std::string(R"({"jsonrpc":"2.0","id":7,"error":{"code":-32601,"message":")") +
                                   method + R"("}})");
  }
}

// A text without an id is a notification whatever its method, so even a tools/call gets neither a
// reply nor a run. Texts with an id but a result or an error in place of a method are a client's
// responses, and are taken in silently as well.
TEST(McpMessage, NotificationsAndClientResponsesGetNoAnswer) {
  FakeHandler h;
  for (const char* text : {R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
                           R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":"x"}})",
                           R"({"jsonrpc":"2.0","id":5,"result":{}})",
                           R"({"jsonrpc":"2.0","id":"s","error":{"code":1,"message":"m"}})"}) {
    EXPECT_FALSE(handle_message(h, text, {}).response) << text;
  }
  EXPECT_EQ(h.last_name, "") << "a notification never reaches the handler";
}

// The id is null because none was taken from a text that failed to parse, even where one stood
// before the fault, as in the second case. Columns count from 1: the text cut after the colon is
// 11 characters long, and the stray x is the 42nd.
TEST(McpMessage, UnreadableTextIsAParseErrorWithTheReadersMessage) {
  FakeHandler h;
  // 200 nested arrays pass the depth limit, and as the text opens with nothing but brackets,
  // column 128 means that the 128th open bracket is the one refused.
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {"{\"jsonrpc\":", "EOF while parsing a value at line 1 column 11"},
      {"{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"} x", "trailing characters at line 1 column 42"},
      {"\"\xff\"", "invalid unicode code point at line 1 column 2"},
      {deep, "recursion limit exceeded at line 1 column 128"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        answer(h, c.text),
        std::string(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":")") + c.message + "\"}}");
  }
}

// The reply has id null even when the text holds a usable id, as with {"id":1,"method":"ping"}: an
// id is echoed only for a text accepted as a request. An array is refused whole, even with one
// valid request in it. An explicit null id is an error, not a notification.
TEST(McpMessage, AValueThatIsNotOneRequestObjectIsAnInvalidRequestWithIdNull) {
  FakeHandler h;
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])", "Invalid request: expected one JSON-RPC 2.0 object"},
      {R"("ping")", "Invalid request: expected one JSON-RPC 2.0 object"},
      {R"({"id":1,"method":"ping"})", R"(Invalid request: \"jsonrpc\" must be \"2.0\")"},
      {R"({"jsonrpc":"1.0","id":1,"method":"ping"})", R"(Invalid request: \"jsonrpc\" must be \"2.0\")"},
      {R"({"jsonrpc":"2.0","id":1})", R"(Invalid request: \"method\" must be a string)"},
      {R"({"jsonrpc":"2.0","id":1,"method":5})", R"(Invalid request: \"method\" must be a string)"},
      {R"({"jsonrpc":"2.0","id":null,"method":"ping"})",
       R"(Invalid request: \"id\" must be a string or a number)"},
      {R"({"jsonrpc":"2.0","id":[1],"method":"ping"})",
       R"(Invalid request: \"id\" must be a string or a number)"},
  };
  // The expected messages hold backslashes before their quotes because they are compared inside
  // the serialized reply, not after parsing it.
  for (const auto& c : cases) {
    EXPECT_EQ(
        answer(h, c.text),
        std::string(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":")") + c.message + "\"}}")
        << c.text;
  }
}

// Here the envelope is sound, so the reply carries the id 9, unlike the invalid requests above.
// Params must be an object even for ping, which needs none, while leaving them out counts as a
// missing member where one is required, as the bare initialize shows.
TEST(McpMessage, ParamsWithoutTheMethodsShapeAreInvalidBeforeTheHandlerIsAsked) {
  FakeHandler h;
  struct Case {
    const char* method_and_params;
    const char* message;
  } cases[] = {
      {R"("method":"ping","params":[1])", R"(Invalid params: \"params\" must be an object)"},
      {R"("method":"initialize","params":{"protocolVersion":20250618})",
       R"(Invalid params: \"protocolVersion\" must be a string)"},
      {R"("method":"initialize")", R"(Invalid params: \"protocolVersion\" must be a string)"},
      {R"("method":"tools/call","params":{"arguments":{}})", R"(Invalid params: \"name\" must be a string)"},
      {R"("method":"tools/call","params":{"name":1})", R"(Invalid params: \"name\" must be a string)"},
      {R"("method":"tools/call","params":{"name":"t","arguments":[]})",
       R"(Invalid params: \"arguments\" must be an object)"},
      {R"("method":"prompts/get","params":{"name":"p","arguments":"{}"})",
       R"(Invalid params: \"arguments\" must be an object)"},
      {R"("method":"resources/read","params":{"uri":null})", R"(Invalid params: \"uri\" must be a string)"},
  };
  for (const auto& c : cases) {
    const std::string text = std::string(R"({"jsonrpc":"2.0","id":9,)") + c.method_and_params + "}";
    EXPECT_EQ(answer(h, text), std::string(R"({"jsonrpc":"2.0","id":9,"error":{"code":-32602,"message":")") +
                                   c.message + "\"}}")
        << text;
  }
  // No tools/call among the cases got as far as call_tool, which would have set the name.
  EXPECT_EQ(h.last_name, "");
}

TEST(McpMessage, IdsAreEchoedAndCallsReachTheHandlerWithTheirArguments) {
  FakeHandler h;
  EXPECT_EQ(answer(h, R"({"jsonrpc":"2.0","id":"a\"b\u00e9","method":"ping"})"),
            "{\"jsonrpc\":\"2.0\",\"id\":\"a\\\"b\xc3\xa9\",\"result\":{}}");
  // This id does not fit in 32 bits, so a narrower integer on the way would change it.
  EXPECT_EQ(answer(h, R"({"jsonrpc":"2.0","id":-12345678901,"method":"ping"})"),
            R"({"jsonrpc":"2.0","id":-12345678901,"result":{}})");
  // The tool's result is itself JSON text, and it travels as a string in a text item, which is why
  // its quotes are escaped in the reply.
  EXPECT_EQ(
      answer(
          h,
          R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"t","arguments":{"b":1,"a":2,"b":3}}})"),
      R"({"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":"{\"ok\":true}"}],"isError":false}})");
  EXPECT_EQ(h.last_name, "t");
  EXPECT_EQ(h.last_arguments, R"({"a":2,"b":3})")
      << "keys in byte order, a repeated key keeps its last value";
  // A null for the arguments counts as leaving them out, whereas an array in the same place is an
  // error.
  answer(h, R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"t","arguments":null}})");
  EXPECT_EQ(h.last_arguments, "none");
}

// The first member of the context is the version of the session, the second that of the request.
// Under 2026-07-28, from either source, results gain a "resultType", ping is no longer a known
// method, and a resource not found changes its code.
TEST(McpMessage, VersionRules) {
  FakeHandler h;
  const MessageContext stateless{std::nullopt, "2026-07-28"};
  const MessageContext session_stateless{"2026-07-28", std::nullopt};
  const MessageContext older{"2026-07-28", "2025-06-18"};  // the request's own version wins
  // An unsupported version in the context is an error even for ping. This differs from initialize,
  // which falls back; the error data lists the supported versions so that the client can choose
  // one.
  EXPECT_EQ(
      answer(h, R"({"jsonrpc":"2.0","id":1,"method":"ping"})", {std::nullopt, "2025-13-01"}),
      R"({"jsonrpc":"2.0","id":1,"error":{"code":-32022,"message":"Unsupported protocol version","data":)"
      R"({"requested":"2025-13-01","supported":["2024-11-05","2025-03-26","2025-06-18","2025-11-25",)"
      R"("2026-07-28"]}}})");
  EXPECT_EQ(answer(h, R"({"jsonrpc":"2.0","id":1,"method":"ping"})", stateless),
            R"({"jsonrpc":"2.0","id":1,"error":{"code":-32601,"message":"ping"}})");
  // The session's version alone would make ping an unknown method, as in the check before; the
  // older version of the request brings it back.
  EXPECT_EQ(answer(h, R"({"jsonrpc":"2.0","id":1,"method":"ping"})", older),
            R"({"jsonrpc":"2.0","id":1,"result":{}})");
  EXPECT_EQ(answer(h, R"({"jsonrpc":"2.0","id":1,"method":"resources/list"})", session_stateless),
            R"({"jsonrpc":"2.0","id":1,"result":{"resources":[{"uri":"a://x","name":"x","description":"X"}],)"
            R"("resultType":"complete"}})");
  EXPECT_EQ(
      answer(h, R"({"jsonrpc":"2.0","id":1,"method":"resources/list"})"),
      R"({"jsonrpc":"2.0","id":1,"result":{"resources":[{"uri":"a://x","name":"x","description":"X"}]}})");
  // The same handler error goes out with two codes: -32602 under 2026-07-28 and -32002 under
  // 2025-06-18. Message and data stay the same, so the code is translated after the handler has
  // answered.
  const char* gone = R"({"jsonrpc":"2.0","id":1,"method":"resources/read","params":{"uri":"gone"}})";
  EXPECT_EQ(
      answer(h, gone, stateless),
      R"({"jsonrpc":"2.0","id":1,"error":{"code":-32602,"message":"resource_not_found","data":{"uri":"gone"}}})");
  EXPECT_EQ(
      answer(h, gone, older),
      R"({"jsonrpc":"2.0","id":1,"error":{"code":-32002,"message":"resource_not_found","data":{"uri":"gone"}}})");
  EXPECT_EQ(
      answer(h, R"({"jsonrpc":"2.0","id":1,"method":"resources/read","params":{"uri":"u"}})", stateless),
      R"({"jsonrpc":"2.0","id":1,"result":{"contents":[{"uri":"u","mimeType":"text/plain","text":"{}"}],)"
      R"("resultType":"complete"}})");
}

// Fills the place of a handler when prompts are registered; the router test looks at names and
// records and does not call it.
Answer<PromptResult> no_prompt(PromptCall&) {
  return PromptResult{""};
}

// Order is by byte value, not by alphabet: B (0x42) comes before a (0x61), and after a shared "a"
// the order is - (0x2d), _ (0x5f), b (0x62). A name that is a prefix of another comes first.
TEST(McpRouter, FindsByExactNameAndListsInByteOrder) {
  PromptRouter router;
  for (const char* name : {"b", "a_b", "ab", "a", "B", "a-b"})
    router.add({name, "first", std::nullopt}, no_prompt);
  // Adding a name again replaces its record: the list below still has six names, and "a" has the
  // new description.
  router.add({"a", "replaced", std::nullopt}, no_prompt);
  std::vector<std::string_view> names;
  for (const auto& p : router.list()) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::string_view>{"B", "a", "a-b", "a_b", "ab", "b"}));
  EXPECT_EQ(router.names(), names);
  ASSERT_NE(router.find("a"), nullptr);
  EXPECT_EQ(router.find("a")->record.description, "replaced");
  EXPECT_EQ(router.find("A"), nullptr);
  EXPECT_EQ(router.find("a "), nullptr);
}

}  // namespace
}  // namespace zantel_lib::platform::mcp
