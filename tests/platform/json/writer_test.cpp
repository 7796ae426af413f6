#include "platform/json/writer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace zantel_lib::platform::json {
namespace {

std::string written(std::string_view s) {
  Writer w;
  w.string(s);
  return std::move(w).take();
}

TEST(Writer, EscapesOnlyQuoteBackslashAndControls) {
  struct Case {
    std::string in;
    const char* out;
  };
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"a\"b", R"("a\"b")"},
      {"a\\b", R"("a\\b")"},
      {"a/b", R"("a/b")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("\0", 1), R"("\u0000")"},
      {"\x01\x1f", R"("\u0001\u001f")"},
      {"\x0b", R"("\u000b")"},
      {"\x7f", "\"\x7f\""},
      {"caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80\""},
      {"", R"("")"},
  };
  for (const auto& c : cases) EXPECT_EQ(written(c.in), c.out) << c.out;
}

TEST(Writer, CompactHasNoWhiteSpace) {
  Writer w;
  w.begin_object();
  w.key("a");
  w.begin_array();
  w.integer(-1);
  w.unsigned_integer(18446744073709551615u);
  w.number(2);
  w.null();
  w.boolean(false);
  w.end_array();
  w.key("b");
  w.begin_object();
  w.end_object();
  w.key("c");
  w.begin_array();
  w.end_array();
  w.end_object();
  EXPECT_EQ(w.text(), R"({"a":[-1,18446744073709551615,2.0,null,false],"b":{},"c":[]})");
}

TEST(Writer, PrettyIndentsTwoSpacesAndKeepsEmptyContainersShut) {
  Writer w(Style::Pretty);
  w.begin_object();
  w.key("webdav");
  w.begin_object();
  w.key("url");
  w.string("https://x");
  w.key("password");
  w.null();
  w.end_object();
  w.key("list");
  w.begin_array();
  w.integer(1);
  w.begin_array();
  w.end_array();
  w.end_array();
  w.key("empty");
  w.begin_object();
  w.end_object();
  w.key("flag");
  w.boolean(true);
  w.end_object();
  EXPECT_EQ(w.text(),
            "{\n"
            "  \"webdav\": {\n"
            "    \"url\": \"https://x\",\n"
            "    \"password\": null\n"
            "  },\n"
            "  \"list\": [\n"
            "    1,\n"
            "    []\n"
            "  ],\n"
            "  \"empty\": {},\n"
            "  \"flag\": true\n"
            "}");
}

TEST(Writer, ACompactValueTakesAValuesPlaceAsItIs) {
  Writer w;
  w.begin_object();
  w.key("a");
  w.compact_value(R"({"x":1})");
  w.key("b");
  w.begin_array();
  w.compact_value("[]");
  w.compact_value(R"("s")");
  w.end_array();
  w.end_object();
  EXPECT_EQ(w.text(), R"({"a":{"x":1},"b":[[],"s"]})");
}

TEST(Writer, GenericValueKeysAscendByByteAndNumbersFollowOurRules) {
  const auto v =
      nlohmann::json::parse(R"({"b":1,"B":2,"a":{"z":3.0,"\u00e9":1e16,"y":[0.1,-5,"x\u0001"]},"_":null})");
  EXPECT_EQ(write_value(v),
            "{\"B\":2,\"_\":null,\"a\":{\"y\":[0.1,-5,\"x\\u0001\"],\"z\":3.0,\"\xc3\xa9\":1e16},\"b\":1}");
}

TEST(Writer, GenericPrettyMatchesTheStandardPrettyPrinter) {
  const auto v = nlohmann::json::parse(R"({"k":[1,{"x":"y","e":[]}],"o":{},"s":"t"})");
  EXPECT_EQ(write_value(v, Style::Pretty), v.dump(2));
}

TEST(Writer, GenericNestingDeeperThanAnyReaderAllowsIsWritten) {
  nlohmann::json v = 1;
  for (int i = 0; i < 5000; ++i) v = nlohmann::json::array({std::move(v)});
  const std::string text = write_value(v);
  EXPECT_EQ(text.size(), 5000u * 2 + 1);
  EXPECT_EQ(text.substr(4998, 5), "[[1]]");
}

}  // namespace
}  // namespace zantel_lib::platform::json
