#include "platform/json/writer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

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

// Texts are passed over a word at a time: a byte to escape is found wherever it falls in a text of any
// length, a word's edges and the overlapping last word included, and nothing else is escaped.
TEST(Writer, EscapesAByteAtEveryPlaceOfTextsOfEveryLength) {
  const std::pair<char, std::string_view> escaped[] = {
      {'"', "\\\""}, {'\\', "\\\\"}, {'\n', "\\n"}, {'\0', "\\u0000"}, {'\x1f', "\\u001f"}};
  // Bytes beside the marks in value, written as they are: 0x20, 0x21 and 0x23 about the quote, 0x5b and 0x5d
  // about the backslash, 0x7f and 0xff.
  constexpr std::string_view kBeside = "\x20\x21\x23\x5b\x5d\x7f\xff";
  for (std::size_t length = 1; length <= 19; ++length) {
    std::string plain;
    for (std::size_t i = 0; i < length; ++i) plain += kBeside[i % kBeside.size()];
    EXPECT_EQ(written(plain), "\"" + plain + "\"") << "length " << length;
    for (std::size_t at = 0; at < length; ++at) {
      for (const auto& [byte, written_as] : escaped) {
        std::string text = plain;
        text[at] = byte;
        const std::string expected =
            "\"" + text.substr(0, at) + std::string(written_as) + text.substr(at + 1) + "\"";
        EXPECT_EQ(written(text), expected) << "length " << length << ", at " << at;
      }
    }
  }
}

// An object of texts is what the calls for each member give, in one piece or not: in either style, with
// no member, with a null, and with a key or a text to escape.
TEST(Writer, ATextObjectIsWhatItsMembersCallsWrite) {
  using Members = std::vector<TextMember>;
  const Members cases[] = {
      {},
      {{"id", "0b6c4a5e-2f7d-4e1a-9c3b-8d5f6a7e9b01", true}, {"note", std::nullopt}, {"made", ""}},
      {{"note", "line\nbreak"}, {"amount", "1.5", true}},
      {{"a\"b", "x"}, {"c", std::nullopt}},
  };
  for (const auto style : {Style::Compact, Style::Pretty}) {
    for (const auto& members : cases) {
      Writer one(style), calls(style);
      one.begin_array();
      calls.begin_array();
      for (int row = 0; row < 2; ++row) {
        one.text_object(members);
        calls.begin_object();
        for (const auto& member : members) {
          calls.key(member.key);
          member.text ? calls.string(*member.text) : calls.null();
        }
        calls.end_object();
      }
      one.end_array();
      calls.end_array();
      EXPECT_EQ(one.text(), calls.text());
    }
  }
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
