/*
 * Checks the UTF-8 functions against each other as well as against tables. first_invalid_utf8
 * gives the position of the first fault, is_valid_utf8 must agree that there is none, and
 * valid_utf8 must turn any listed input into text that passes. The inputs cover overlong forms,
 * surrogates, values past U+10FFFF, cut sequences and stray continuation bytes.
 */
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zantel_lib::platform::text {
namespace {

// The replacement character U+FFFD as its three UTF-8 bytes.
constexpr std::string_view kFffd = "\xEF\xBF\xBD";

TEST(Utf8, FindsTheFirstByteThatBeginsNoWellFormedSequence) {
  // The position is that of the sequence's first byte, even when the fault shows later: in
  // "abc\xE4\xBD" the missing third byte is reported at 3, where \xE4 stands.
  const std::pair<std::string, std::optional<std::size_t>> cases[] = {
      {"", std::nullopt},
      {"plain ascii", std::nullopt},
      {"\xC2\xA9 \xE4\xBD\xA0\xE5\xA5\xBD \xF0\x9F\x98\x80", std::nullopt},  // 2, 3 and 4 bytes
      {"\xF4\x8F\xBF\xBF", std::nullopt},                                    // U+10FFFF
      {"ab\xC0\xAF", 2},                                                     // overlong "/"
      {"ab\xE0\x80\xAF", 2},                                                 // overlong, three bytes
      {"a\xED\xA0\x80", 1},                                                  // a surrogate
      {"\xF4\x90\x80\x80", 0},                                               // past U+10FFFF
      {"abc\xE4\xBD", 3},                                                    // cut short
      {"\xC2\xA9\x80", 2},                                                   // a lone continuation
      {"\xFF", 0},
  };
  for (const auto& [input, invalid_at] : cases) {
    EXPECT_EQ(first_invalid_utf8(input), invalid_at) << input;
    EXPECT_EQ(is_valid_utf8(input), !invalid_at.has_value()) << input;
  }
}

// ASCII is skipped a word at a time: a fault just before, on and after a word's edge, and a sequence
// that straddles one.
TEST(Utf8, FaultsAreFoundWhereverTheyFallAgainstTheWordsSkipped) {
  // The leads gather around multiples of eight, so the special byte lands just before, on and just
  // after a word's edge.
  for (std::size_t lead : {0u, 1u, 6u, 7u, 8u, 9u, 15u, 16u, 17u, 31u}) {
    const std::string ascii(lead, 'a');
    for (std::size_t tail : {0u, 3u, 8u, 20u}) {
      const std::string after(tail, 'z');
      EXPECT_TRUE(is_ascii(ascii + after)) << lead << "+" << tail;
      EXPECT_FALSE(is_ascii(ascii + "\x80" + after)) << lead << "+" << tail;
      EXPECT_FALSE(is_valid_utf8(ascii + "\xFF" + after)) << lead << "+" << tail;
      EXPECT_EQ(first_invalid_utf8(ascii + "\xFF" + after), lead) << lead << "+" << tail;
      // \xC2 needs a continuation byte but meets a "z" or the end; the fault belongs to \xC2
      // itself, not to what follows it.
      EXPECT_EQ(first_invalid_utf8(ascii + "\xC2" + after), lead) << lead << "+" << tail;
      EXPECT_EQ(first_invalid_utf8(ascii + "\xE4\xBD\xA0" + after), std::nullopt) << lead << "+" << tail;
      // The good sequence takes three bytes, so with lead 7 and tail 8 the stray \x80 sits at 18.
      // This shows that the search goes on correctly after a multi-byte character.
      EXPECT_EQ(first_invalid_utf8(ascii + "\xE4\xBD\xA0" + after + "\x80"), lead + 3 + tail) << lead;
    }
  }
}

TEST(Utf8, RepairReplacesEachBadByteAndKeepsTheRest) {
  // Each bad byte gets its own replacement, so the two bytes of a cut sequence become two
  // characters. One literal is split after \xFF because the "b" behind it would otherwise be read
  // as another hex digit.
  const std::pair<std::string, std::string> cases[] = {
      {"\xE4\xBD\xA0 ok", "\xE4\xBD\xA0 ok"},
      {"a\xFF"
       "b",
       "a" + std::string(kFffd) + "b"},
      {"\xC0\xAF", std::string(kFffd) + std::string(kFffd)},
      {"\xE4\xBD", std::string(kFffd) + std::string(kFffd)},
      {"x\xED\xA0\x80", "x" + std::string(kFffd) + std::string(kFffd) + std::string(kFffd)},
  };
  for (const auto& [input, repaired] : cases) {
    EXPECT_EQ(valid_utf8(input), repaired) << input;
    EXPECT_TRUE(is_valid_utf8(valid_utf8(input))) << input;
  }
}

TEST(Utf8, SequenceLengthIsZeroForWhatCannotStartOne) {
  EXPECT_EQ(utf8_sequence_length(""), 0u);
  // Only the start of the text counts: the bad byte after "a" does not change the answer.
  EXPECT_EQ(utf8_sequence_length("a\xFF"), 1u);
  EXPECT_EQ(utf8_sequence_length("\xF0\x9F\x98\x80rest"), 4u);
  EXPECT_EQ(utf8_sequence_length("\x80"), 0u);
}

}  // namespace
}  // namespace zantel_lib::platform::text
