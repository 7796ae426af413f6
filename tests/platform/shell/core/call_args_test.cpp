#include "platform/shell/core/call_args.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/json/generic.h"
#include "platform/json/record.h"

namespace zantel_lib::platform::shell {
namespace {

// What the page was answered when the arguments were first read whole into a generic value: the
// reader's error, or the object rule for a value that is no object.
std::string whole_reading(std::string_view text) {
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return "ok";
  auto value = json::from_text<nlohmann::json>(text);
  if (!value) return value.error().message();
  return value->is_object() ? "ok" : "the arguments of command c must be a JSON object";
}

std::string checked(std::string_view text) {
  auto args = read_call_args("c", text);
  return args ? "ok" : args.error().message();
}

TEST(CallArgs, TheCheckRefusesWhatTheWholeReadingRefusedWithTheSameText) {
  const std::string texts[] = {
      "",
      " \n\t",
      "{}",
      R"({"a":1,"b":[true,null,{"c":"d"}],"a":"again"})",
      "[1]",
      "\"text\"",
      "12",
      "null",
      "x",
      R"({"a":1,})",
      R"({"a":1 "b":2})",
      R"({"a":[1,]})",
      "{}x",
      R"({"a":1} {"b":2})",
      R"({"a":1e400})",
      R"({"a":[-1e400]})",
      R"({"a":01})",
      R"({"a":tru})",
      R"({"a":"\x"})",
      R"({"a":"\u12g4"})",
      R"({"a":"\ud800"})",
      R"({"a":"ok\"\\\u00e9","b":"\udc00"})",
      "{\"a\":\"ab\xff\"}",
      "{\"a\":\"caf\xc3\xa9\"}",
      "{\"a\":\"\x01\"}",
      R"({"a":"abc)",
      std::string(200, '[') + std::string(200, ']'),
      "{\"a\":" + std::string(126, '[') + std::string(126, ']') + "}",
      "{\"a\":" + std::string(127, '[') + std::string(127, ']') + "}",
  };
  for (const auto& text : texts) EXPECT_EQ(checked(text), whole_reading(text)) << text;
}

TEST(CallArgs, TheValueIsTheWholeReadingOfTheText) {
  for (const std::string text : {"", "  ", R"({"a":1,"b":[true,null,{"c":"d\n"}],"a":"again"})"}) {
    ASSERT_TRUE(read_call_args("c", text)) << text;
    EXPECT_EQ(call_args_value(text), text.find('{') == std::string::npos
                                         ? nlohmann::json::object()
                                         : *json::from_text<nlohmann::json>(text))
        << text;
  }
}

// The member is decoded in place in the text; when none is found the text still reads as it came, even
// after an earlier member of that name was decoded in place.
TEST(CallArgs, ATextMemberIsDecodedInPlaceAsTheValueHoldsIt) {
  struct Case {
    std::string text;
    std::optional<std::string> member;  // of "json"
  };
  const Case cases[] = {
      {R"({"json":"plain"})", "plain"},
      {R"({"json":"{\"a\":[1,\"\\u00e9\"]}\n"})", "{\"a\":[1,\"\\u00e9\"]}\n"},
      {R"({"json":"caf\u00e9 \ud83d\ude00"})", "caf\xc3\xa9 \xf0\x9f\x98\x80"},
      {R"({"json":"\"\\\/\b\f\n\r\t\u0041"})", "\"\\/\b\f\n\r\tA"},
      {R"({"other":"x","json":""})", ""},
      {R"({"json":"first","json":"second"})", "second"},
      {R"({"json":"fi\"rst\n","json":"sec\u00e9ond","x":"\"after\""})", "sec\xc3\xa9ond"},
      // The value keeps the last member, so a last one that is no text is no text.
      {R"({"json":"first","json":1})", std::nullopt},
      {R"({"json":"fi\"rst\n","json":1})", std::nullopt},
      {R"({"json":"a\\b\"","other":"c\"d","json":{"e":"\n"}})", std::nullopt},
      {R"({"json":1,"json":"second"})", "second"},
      {R"({"other":{"json":"nested"}})", std::nullopt},
      {R"({"json":null})", std::nullopt},
      {"{}", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(read_call_args("c", c.text)) << c.text;
    const auto value = call_args_value(c.text);
    std::string text = c.text;
    const auto member = decode_call_args_text_member(text, "json");
    EXPECT_EQ(member, c.member) << c.text;
    if (member) {
      EXPECT_GE(member->data(), text.data()) << "decoded within the text";
      EXPECT_LE(member->data() + member->size(), text.data() + text.size());
    } else {
      EXPECT_TRUE(read_call_args("c", text)) << text;
      EXPECT_EQ(call_args_value(text), value) << c.text;
    }
    const auto it = value.find("json");
    EXPECT_EQ(it != value.end() && it->is_string(), c.member.has_value()) << c.text;
    if (c.member) {
      EXPECT_EQ(it->get<std::string>(), *c.member) << c.text;
    }
  }
}

}  // namespace
}  // namespace zantel_lib::platform::shell
