/*
 * Pins what the readers of Decimal make of text, JSON values and doubles, errors included. In the
 * tables each input goes through a reader and outcome() turns the result into one string, the
 * written form or the error message, so a single comparison covers value, scale, sign and failure.
 * The plain reader comes first, then the scientific one, then the JSON and double entries, which
 * are held to the same wording of errors. The last test ties from_double to parse by running both
 * on random doubles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "platform/decimal/decimal.h"
#include "platform/decimal/decimal_test_support.h"
#include "platform/decimal/float_text.h"

namespace zantel_lib::platform {
namespace {

using test::outcome;

struct TextCase {
  std::string input;
  std::string expected;  // the written form, or "error: " and the message
};

TEST(DecimalParse, PlainTextKeepsScaleAndSign) {
  // Leading zeros go and trailing ones stay, since those carry the scale. Either side of the point
  // may be empty, underscores after a digit are skipped, and a long run of leading zeros does not
  // count against the range.
  const TextCase cases[] = {
      {"0", "0"},
      {"1.50", "1.50"},
      {"+1.50", "1.50"},
      {"-0.5", "-0.5"},
      {"007.100", "7.100"},
      {".5", "0.5"},
      {"-.5", "-0.5"},
      {"5.", "5"},
      {"-0.0", "0.0"},  // zero never carries a sign
      {"1_000.000_1", "1000.0001"},
      {"79228162514264337593543950335", "79228162514264337593543950335"},
      {"-79228162514264337593543950335", "-79228162514264337593543950335"},
      {"000000000000000000000000000000000000001", "1"},
      {"7.9228162514264337593543950335", "7.9228162514264337593543950335"},
      {"0.0000000000000000000000000001", "0.0000000000000000000000000001"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(Decimal::parse(c.input)), c.expected) << c.input;
}

// A tie goes to the even digit: 1.5 and 2.5 units of the 28th place both give 2. A nonzero digit
// anywhere further on breaks the tie, so 2.50001 units give 3, and the reader has to take account
// of every digit it drops.
TEST(DecimalParse, DigitsBeyondTheRangeRoundHalfToEven) {
  // The scale shrinks when the digits would pass 2^96 - 1: 8 with 28 places would need 8 x 10^28,
  // so it keeps 27. In 7922816251426433759354395033.55 one place would round to exactly 2^96, so
  // that place goes too and the exact digits round to ...034.
  const TextCase cases[] = {
      // more than 28 fractional digits
      {"0.00000000000000000000000000015", "0.0000000000000000000000000002"},
      {"0.00000000000000000000000000025", "0.0000000000000000000000000002"},
      {"0.000000000000000000000000000250001", "0.0000000000000000000000000003"},
      {"0.00000000000000000000000000024999", "0.0000000000000000000000000002"},
      {"-0.00000000000000000000000000035", "-0.0000000000000000000000000004"},
      {"1.00000000000000000000000000005", "1.0000000000000000000000000000"},
      {"0.0000000000000000000000000000000000", "0.0000000000000000000000000000"},
      {"0.00000000000000000000000000004", "0.0000000000000000000000000000"},
      // the magnitude runs out before scale 28
      {"8.0000000000000000000000000001", "8.000000000000000000000000000"},
      {"79228162514264337593543950334.5", "79228162514264337593543950334"},
      {"79228162514264337593543950334.51", "79228162514264337593543950335"},
      {"79228162514264337593543950335.4999", "79228162514264337593543950335"},
      // rounding up past 2^96 gives up one more digit
      {"7922816251426433759354395033.55", "7922816251426433759354395034"},
      {"7.92281625142643375935439503355", "7.922816251426433759354395034"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(Decimal::parse(c.input)), c.expected) << c.input;
}

TEST(DecimalParse, FaultsNameTheFirstProblem) {
  const std::string empty = "error: Invalid decimal: empty";
  const std::string two_points = "error: Invalid decimal: two decimal points";
  const std::string unknown = "error: Invalid decimal: unknown character";
  const std::string no_digits = "error: Invalid decimal: no digits found";
  const std::string lead = "error: Invalid decimal: must start lead with a number";
  const std::string too_many = "error: Invalid decimal: overflow from too many digits";
  const std::string after_rounding = "error: Invalid decimal: overflow from mantissa after rounding";
  // The text is judged from left to right, so "1a.2.3" reports the letter and not the second
  // point. An underscore before the first digit has its own message. Integer digits past 2^96 - 1
  // are too many, while ...335.5 fits until its tie rounds up to 2^96, with no fractional place
  // left to give up.
  const TextCase cases[] = {
      {"", empty},
      {"-", no_digits},
      {"+", no_digits},
      {".", no_digits},
      {"-.", no_digits},
      {"1.2.3", two_points},
      {"..", two_points},
      {"1a", unknown},
      {"1a.2.3", unknown},
      {" 1", unknown},
      {"1 ", unknown},
      {"--1", unknown},
      {"1-", unknown},
      {"1e5", unknown},
      {"abc", unknown},
      {"_1", lead},
      {"-_1", lead},
      {"._5", lead},
      {"79228162514264337593543950336", too_many},
      {"100000000000000000000000000000.5", too_many},
      {"79228162514264337593543950335.5", after_rounding},
      // digits that are rounded away are still checked
      {"0.000000000000000000000000000011x", unknown},
      {"0.00000000000000000000000000001.1", two_points},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(Decimal::parse(c.input)), c.expected) << c.input;
}

// The exponent is taken off the scale: 1.50e1 has scale 2 - 1 = 1 and gives 15.0. When that would
// go below zero the digits gain zeros instead, so 1.5e3 is 1500 at scale 0. A zero stays zero
// under a large positive exponent, and an exponent is required: "1.5" alone is an error here.
TEST(DecimalParse, ScientificNotation) {
  // Rounding waits for the exponent: 0.00000000000000000000000000015e28 is 1.5, where rounding to
  // 28 places first would have given 2. Exponents too long for 64 bits still have a defined
  // result: zero at 28 places when negative, the overflow error when positive.
  const TextCase cases[] = {
      {"1.5e3", "1500"},
      {"-2E-4", "-0.0002"},
      {"1.50e1", "15.0"},
      {"1e0", "1"},
      {"1e+2", "100"},
      {"12.5e-1", "1.25"},
      {"0e99999", "0"},
      {"7.9228162514264337593543950335e28", "79228162514264337593543950335"},
      {"15e-29", "0.0000000000000000000000000002"},
      {"5e-29", "0.0000000000000000000000000000"},
      {"1e-1000000000000", "0.0000000000000000000000000000"},
      // the exponent applies to the exact digits, which are rounded once
      {"0.00000000000000000000000000015e28", "1.5"},
      {"0.00000000000000000000000000025e28", "2.5"},
      {"123456789012345678901234567890e-10", "12345678901234567890.123456789"},
      {"123456789012345678901234567895e-30", "0.1234567890123456789012345679"},
      {"-1_000.0e-3", "-1.0000"},
      {"0.000e1", "0.00"},
      {".5e1", "5"},
      {"1.e2", "100"},
      {"1e-1000000000000000000000", "0.0000000000000000000000000000"},
      {"0.00000000000000000000000000001e100", "error: Invalid decimal: overflow from too many digits"},
      {"7.92281625142643375935439503355e28", "error: Invalid decimal: overflow from mantissa after rounding"},
      {"1e29", "error: Invalid decimal: overflow from too many digits"},
      {"8e28", "error: Invalid decimal: overflow from too many digits"},
      {"1e99999999999999999999", "error: Invalid decimal: overflow from too many digits"},
      {"1e", "error: Invalid decimal: invalid exponent"},
      {"1e+", "error: Invalid decimal: invalid exponent"},
      {"1e5.0", "error: Invalid decimal: invalid exponent"},
      {"e5", "error: Invalid decimal: empty"},
      {"1x5e3", "error: Invalid decimal: unknown character"},
      {"1.5", "error: Invalid decimal: no exponent found"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(Decimal::parse_scientific(c.input)), c.expected) << c.input;
}

TEST(DecimalJson, StringsReadPlainThenScientific) {
  // The plain reader calls the e of "1e5" an unknown character, so the exponent message for "1e"
  // shows that the error reported there is the one from the scientific reading.
  const TextCase cases[] = {
      {"12.340", "12.340"},
      {"1.5e3", "1500"},
      {"-2E-4", "-0.0002"},
      {"abc", "error: Invalid decimal: unknown character"},
      {"", "error: Invalid decimal: empty"},
      {"1e", "error: Invalid decimal: invalid exponent"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(Decimal::from_json_string(c.input)), c.expected) << c.input;
}

TEST(DecimalJson, IntegersAreExact) {
  EXPECT_EQ(Decimal::from_json_integer(0).to_string(), "0");
  EXPECT_EQ(Decimal::from_json_integer(-42).to_string(), "-42");
  // The magnitude 2^63 has no positive int64 value, so negating this input as a signed number
  // would overflow.
  EXPECT_EQ(Decimal::from_json_integer(std::numeric_limits<std::int64_t>::min()).to_string(),
            "-9223372036854775808");
  EXPECT_EQ(Decimal::from_json_integer(std::numeric_limits<std::int64_t>::max()).to_string(),
            "9223372036854775807");
  // 2^64 - 1 does not fit a signed 64-bit integer, hence the unsigned entry.
  EXPECT_EQ(Decimal::from_json_unsigned(std::numeric_limits<std::uint64_t>::max()).to_string(),
            "18446744073709551615");
}

TEST(DecimalJson, FloatsGoThroughTheirShortestText) {
  struct Case {
    double input;
    std::string expected;
  };
  // The sign of -0.0 is lost, as a decimal zero has none. 1e-30 is less than half a unit of the
  // 28th place and becomes zero at full scale, while 1e29 is above 2^96 - 1 and fails. The literal
  // 9007199254740993.0 is already ...992 as a double before from_double sees it.
  const Case cases[] = {
      {0.1, "0.1"},
      {12.34, "12.34"},
      {7.1234, "7.1234"},
      {1e-7, "0.0000001"},
      {3.0, "3"},
      {-0.0, "0"},
      {-1.5, "-1.5"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e20, "100000000000000000000"},
      {9007199254740993.0, "9007199254740992"},
      {7.9e28, "79000000000000000000000000000"},
      {1e-30, "0.0000000000000000000000000000"},
      {5e-324, "0.0000000000000000000000000000"},
      {1e29, "error: Invalid decimal: overflow from too many digits"},
      {-1e300, "error: Invalid decimal: overflow from too many digits"},
      {std::nan(""), "error: Invalid decimal: not a finite number"},
      {std::numeric_limits<double>::infinity(), "error: Invalid decimal: not a finite number"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(Decimal::from_double(c.input)), c.expected) << c.input;
}

// A float's decimal is its plain text read as a decimal, scale and all, whatever its magnitude.
TEST(DecimalParse, FromDoubleIsThePlainTextRead) {
  std::mt19937_64 random(28);
  // Up to 17 digits, more than a double holds exactly, so many values have long texts. With powers
  // from -40 to 40 they run from ones that round away to zero to ones that overflow.
  std::uniform_int_distribution<std::int64_t> digits(-99'999'999'999'999'999, 99'999'999'999'999'999);
  std::uniform_int_distribution<int> exponent(-40, 40);
  for (int i = 0; i < 100000; ++i) {
    const double value = static_cast<double>(digits(random)) * std::pow(10.0, exponent(random));
    const auto read = Decimal::from_double(value);
    const auto expected = Decimal::parse(plain_float_text(value));
    // Comparing the written outcomes makes the scale and the error message count as well as the
    // value.
    ASSERT_EQ(outcome(read), outcome(expected)) << plain_float_text(value);
  }
}

}  // namespace
}  // namespace zantel_lib::platform
