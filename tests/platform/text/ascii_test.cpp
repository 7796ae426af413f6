/*
 * Checks the ASCII helpers for case folding, comparison without case and hex digits, mostly at the
 * characters next to the letters and digits, where a range check or a bit trick goes wrong first.
 */
#include "platform/text/ascii.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace zantel_lib::platform::text {
namespace {

TEST(Ascii, CaseFoldingTouchesOnlyAsciiLetters) {
  std::string folded;
  for (const char c : std::string_view("Content-Type: ÄB@[`{")) folded += to_lower_ascii(c);
  EXPECT_EQ(folded, "content-type: Äb@[`{");
  EXPECT_TRUE(equals_ignoring_case("LocalHost:8080", "localhost:8080"));
  EXPECT_TRUE(equals_ignoring_case("", ""));
  EXPECT_FALSE(equals_ignoring_case("localhost", "localhost:1"));
  // The two bytes that differ, 0x84 and 0xA4, are 0x20 apart like a letter and its capital, so
  // folding by that bit alone would make them equal.
  EXPECT_FALSE(equals_ignoring_case("\xC3\x84", "\xC3\xA4"));  // no Unicode folding
  EXPECT_FALSE(equals_ignoring_case("[", "{"));                // 0x5B and 0x7B differ by 0x20 too
  EXPECT_TRUE(starts_with_ignoring_case("APPLICATION/JSON; charset=utf-8", "application/json"));
  EXPECT_FALSE(starts_with_ignoring_case("app", "application"));
}

TEST(Ascii, HexDigitsReadInEitherCaseAndWriteInLowerCase) {
  // The refused characters are direct neighbours of the accepted ranges: "/" and ":" around the
  // digits, "@" before "A", and "g" and "G" after the last hex letters.
  const std::pair<char, int> digits[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'F', 15}, {'g', -1},
                                         {'/', -1}, {':', -1}, {'@', -1}, {'G', -1}};
  for (const auto& [c, value] : digits) {
    EXPECT_EQ(hex_value(c), value) << c;
    EXPECT_EQ(is_hex_digit(c), value >= 0) << c;
  }
  std::string written;
  for (unsigned v = 0; v < 16; ++v) written += hex_digit(v);
  EXPECT_EQ(written, "0123456789abcdef");
  EXPECT_EQ(hex_digit(0xAB), 'b');  // the low four bits
}

}  // namespace
}  // namespace zantel_lib::platform::text
