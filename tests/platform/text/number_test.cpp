/*
 * Checks parse_double in two ways: a table of texts that must or must not read as a number, and a
 * large random comparison with std::from_chars.
 */
#include "platform/text/number.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>

namespace zantel_lib::platform::text {
namespace {

TEST(Number, OnlyAWholeNumberTextReads) {
  const std::pair<std::string, std::optional<double>> cases[] = {
      {"1.5", 1.5},
      {"-0.25", -0.25},
      {"1e3", 1000},
      {"007", 7},
      {"", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1.5x", std::nullopt},
      {"+1", std::nullopt},
      {"1,5", std::nullopt},
      {"-", std::nullopt},
      {"1.2.3", std::nullopt},
      {"5.", 5},
      {".5", 0.5},
      {"--1", std::nullopt},
  };
  for (const auto& [input, value] : cases) EXPECT_EQ(parse_double(input), value) << input;
  // Needs signbit because -0.0 == 0.0, so a lost sign would pass an ordinary comparison.
  EXPECT_TRUE(std::signbit(*parse_double("-0")));
}

// Short decimals are read without from_chars; every text must still read to from_chars' float, bit for
// bit, on both sides of the 15 digits that reading takes.
TEST(Number, ReadsEveryDecimalAsFromCharsDoes) {
  // A fixed seed repeats the same texts on each run, so a failure can be reproduced.
  std::mt19937_64 random(15);
  std::uniform_int_distribution<int> length(1, 19), digit(0, 9);
  for (int i = 0; i < 200000; ++i) {
    std::string text = i % 3 == 0 ? "-" : "";
    const int count = length(random);
    // With count 3 and point 1 the text has the form "1.23". A point of 0 or count writes none,
    // which mixes whole numbers in.
    const int point = std::uniform_int_distribution<int>(0, count)(random);
    for (int d = 0; d < count; ++d) {
      if (d == point && d > 0) text += '.';
      text += static_cast<char>('0' + digit(random));
    }
    double expected = 0;
    std::from_chars(text.data(), text.data() + text.size(), expected);
    const auto read = parse_double(text);
    ASSERT_TRUE(read) << text;
    // Compares bit patterns, so a last-bit rounding difference or a wrong sign on zero fails too.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(*read), std::bit_cast<std::uint64_t>(expected)) << text;
  }
}

}  // namespace
}  // namespace zantel_lib::platform::text
