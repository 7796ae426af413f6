/*
 * Pins how decimals and doubles turn into text and how decimals turn back into doubles. The first
 * tests read a literal into a Decimal and compare its written form or its double with a known
 * answer; the rest exercise plain_float_text, exact_product and round_half_away on doubles. Fixed
 * tables hold the edge cases, and loops over generators with constant seeds compare each result
 * with one worked out another way, through decimals, integers or digit text. No state passes
 * between tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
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

using test::dec;

TEST(DecimalFormat, WrittenFormKeepsTheScale) {
  EXPECT_EQ(dec("1.50").to_string(), "1.50");
  EXPECT_EQ(dec("3").to_string(), "3");
  EXPECT_EQ(dec("-0.5").to_string(), "-0.5");
  EXPECT_EQ(dec("0.0000000000000000000000000001").to_string(), "0.0000000000000000000000000001");
  // Zero keeps its 28 places but loses its sign, so the text written differs from the text read.
  EXPECT_EQ(dec("-0.0000000000000000000000000000").to_string(), "0.0000000000000000000000000000");
  EXPECT_EQ(dec("18446744073709551616.5").to_string(), "18446744073709551616.5");  // crosses 64 bits
  EXPECT_EQ(Decimal().to_string(), "0");
  // The longest texts fit the allocation-free form.
  for (const char* text : {"-0.0000000000000000000000000001", "-79228162514264337593543950335",
                           "-7.9228162514264337593543950335", "0"})
    EXPECT_EQ(dec(text).to_inline_text().view(), text);

  // append_to must add after what the string already holds, so the bracket has to survive.
  std::string out = "[";
  dec("-12.340").append_to(out);
  EXPECT_EQ(out, "[-12.340");
}

TEST(DecimalFormat, TextRoundTripsValueAndScale) {
  std::mt19937_64 rng(20240501);
  for (int i = 0; i < 2000; ++i) {
    std::string digits;
    // One to 28 digits: even 28 nines are below 2^96 - 1, which has 29 digits, so no text here
    // overflows or needs rounding.
    for (std::size_t n = 1 + rng() % 28; n > 0; --n) digits += static_cast<char>('0' + rng() % 10);
    const std::size_t scale = rng() % 29;
    // Pads until a digit stands before the point: "7" at scale 3 becomes "0007", then "0.007".
    if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
    if (scale > 0) digits.insert(digits.size() - scale, ".");
    const std::string text = (rng() % 2 ? "-" : "") + digits;

    const auto parsed = Decimal::parse(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_EQ(parsed->scale(), scale) << text;
    // The written form: integer digits without leading zeros, and no sign on zero.
    std::string expected = digits;
    // The index just past the integer digits, with 1 more taken off for the point: "0042.50" has
    // size 7 and scale 2, which gives 4.
    const std::size_t integer_end = scale > 0 ? expected.size() - scale - 1 : expected.size();
    // The min keeps the last integer digit: in "000.12" the search stops at the point, index 3,
    // but 2 is used and "0.12" remains. It also covers "000", where the search finds nothing.
    const std::size_t first = std::min(expected.find_first_not_of('0'), integer_end - 1);
    expected.erase(0, first);
    if (text[0] == '-' && expected.find_first_not_of("0.") != std::string::npos) expected.insert(0, "-");
    EXPECT_EQ(parsed->to_string(), expected) << text;
    EXPECT_EQ(Decimal::parse(expected), *parsed) << text;
  }
}

TEST(DecimalFormat, ToDoubleIsCorrectlyRounded) {
  struct Case {
    std::string input;
    double expected;
  };
  // 9007199254740993 is 2^53 + 1, halfway between two doubles, and goes to the even one,
  // 9007199254740992.
  const Case cases[] = {
      {"0", 0.0},
      {"0.1", 0.1},
      {"-1.50", -1.5},
      {"7.1", 7.1},
      {"0.0000000000000000000000000001", 1e-28},
      {"9007199254740993", 9007199254740992.0},
      {"79228162514264337593543950335", 79228162514264337593543950335.0},
      {"-7.9228162514264337593543950335", -7.9228162514264337593543950335},
      {"123456789.123456789012345678", 123456789.123456789012345678},
  };
  for (const auto& c : cases) EXPECT_EQ(dec(c.input).to_double(), c.expected) << c.input;
}

TEST(DecimalFormat, ShortcutToDoubleAgreesWithTextReading) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 5000; ++i) {
    // The shift leaves 53 bits, at most 16 digits; with up to 7 after the point the text has at
    // most 23 digits and fits a decimal exactly, though often not a double.
    const std::string text = std::to_string(rng() >> 11) + "." + std::to_string(rng() % 10000000);
    double expected = 0;
    // std::from_chars gives the double nearest to the text, so it can serve as the answer.
    std::from_chars(text.data(), text.data() + text.size(), expected);
    EXPECT_EQ(dec(text).to_double(), expected) << text;
  }
}

TEST(FloatText, ShortestPlainForm) {
  struct Case {
    double input;
    std::string expected;
  };
  // The digits are the fewest that read back as the same double, written without an exponent: 1e23
  // is stored as 99999999999999991611392 yet comes out as 1 and 23 zeros, while 0.1 + 0.2 is not
  // the double 0.3 and needs 17 digits.
  const Case cases[] = {
      {3.0, "3"},
      {-0.0, "-0"},
      {0.1, "0.1"},
      {1e-7, "0.0000001"},
      {1e21, "1000000000000000000000"},
      {7.9e28, "79000000000000000000000000000"},
      {1e23, "100000000000000000000000"},
      {123.456, "123.456"},
      {-1.5e-7, "-0.00000015"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 7.1234, "0.14038240166212762"},
      {std::nan(""), "NaN"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(plain_float_text(c.input), c.expected) << c.input;

  // The smallest double is "0.", then 323 zeros and a 5: 2 + 324 = 326 characters.
  const std::string tiny = plain_float_text(5e-324);
  EXPECT_EQ(tiny.size(), 326u);
  EXPECT_EQ(tiny.substr(0, 4), "0.00");
  EXPECT_EQ(tiny.back(), '5');
  // 17 digits and 292 zeros make up the 309 integer digits of the largest double.
  EXPECT_EQ(plain_float_text(-std::numeric_limits<double>::max()),
            "-17976931348623157" + std::string(292, '0'));
}

TEST(FloatText, AnExactProductIsTheProductOfTheShortestTexts) {
  EXPECT_EQ(exact_product(6, 0.0375), 0.225);  // the binary product is 0.22499999999999998
  EXPECT_EQ(exact_product(3, 0.335), 1.005);   // and here 1.0050000000000001
  EXPECT_EQ(exact_product(0.1, 0.2), 0.02);
  EXPECT_EQ(exact_product(-2.5, 0.4), -1);
  // Beyond the decimal's range: the binary product.
  EXPECT_EQ(exact_product(1e20, 1e20), 1e40);
  // 1e310 is past the largest double, so both sides are infinity.
  EXPECT_EQ(exact_product(1e300, 1e10), 1e300 * 1e10);
}

// Every product is the one the decimals of the two shortest texts give, bit for bit (the sign of a zero
// too), whether the operands are short decimals or not.
TEST(FloatText, AnExactProductIsTheDecimalProductBitForBit) {
  // The model: both operands become decimals, are multiplied there, and only the product becomes a
  // double. Where an operand has no decimal, as with 1e300 or infinity, or the product fails, the
  // binary product is the answer.
  const auto by_decimals = [](double a, double b) {
    const auto x = Decimal::from_double(a), y = Decimal::from_double(b);
    if (!x || !y) return a * b;
    const auto product = x->checked_mul(*y);
    return product ? product->to_double() : a * b;
  };
  // Bit patterns are compared because == takes 0.0 and -0.0 as equal.
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  const double edges[] = {0.0,
                          -0.0,
                          1,
                          -1,
                          0.1,
                          1.0 / 3,
                          2.0 / 3,
                          1e-7,
                          123456.789,
                          1e15,
                          999999999999999.0,
                          1e15 + 1,
                          1e-15,
                          1e-16,
                          4.35,
                          0.0375,
                          1e22,
                          1e300,
                          5e-324,
                          std::numeric_limits<double>::infinity()};
  for (const double a : edges) {
    for (const double b : edges)
      EXPECT_EQ(bits(exact_product(a, b)), bits(by_decimals(a, b))) << a << " x " << b;
  }
  std::mt19937_64 random(7);
  const auto pick = [&]() {
    // digits ÷ 10^places as a page or a document writes them, now and then a value with no short text
    const double digits = static_cast<double>(random() % 10'000'000'000ULL) * (random() % 4 == 0 ? -1 : 1);
    const double value = digits / std::pow(10.0, static_cast<double>(random() % 10));
    return random() % 20 == 0 ? value / 3 : value;
  };
  for (int i = 0; i < 200000; ++i) {
    const double a = pick(), b = pick();
    ASSERT_EQ(bits(exact_product(a, b)), bits(by_decimals(a, b))) << a << " x " << b;
  }
}

TEST(FloatText, RoundsHalvesOfTheShortestTextAwayFromZero) {
  struct Case {
    double input;
    int decimals;
    double expected;
  };
  // The half is judged on the shortest text, not on the stored value: 2.675 is stored slightly
  // below the half and still gives 2.68. A value with no more places than asked for, such as 7.5
  // or 1e21, comes back as it was.
  const Case cases[] = {
      {1.005, 2, 1.01},                            // × 100 in binary is 100.49999999999999
      {-1.005, 2, -1.01},   {3 * 0.335, 2, 1.01},  // 1.0050000000000001
      {2.675, 2, 2.68},     {1.0049, 2, 1},       {0.125, 2, 0.13},  {9.995, 2, 10},
      {-999.995, 2, -1000}, {0.005, 2, 0.01},     {0.0049999, 2, 0}, {0.0004, 2, 0},
      {1.00005, 4, 1.0001}, {0.5, 0, 1},          {-2.5, 0, -3},     {1234567.125, 2, 1234567.13},
      {0.1 + 0.2, 2, 0.3},  {7.5, 2, 7.5},        {1e21, 2, 1e21},   {5e-324, 2, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(round_half_away(c.input, c.decimals), c.expected) << c.input;
  // EXPECT_EQ would accept 0.0 for -0.0, so the sign of a result rounded to zero is checked by
  // itself.
  EXPECT_TRUE(std::signbit(round_half_away(-0.001, 2)));
  EXPECT_TRUE(std::isnan(round_half_away(std::nan(""), 2)));
  EXPECT_EQ(round_half_away(-INFINITY, 2), -INFINITY);

  // k / 10^(n+1) reads back as its own digits, so its rounding to n places is known in integers.
  std::mt19937_64 random(44);
  // At most 13 digits, well below 2^53, so k converts to a double exactly.
  std::uniform_int_distribution<std::int64_t> any(-1'000'000'000'000, 1'000'000'000'000);
  for (const int n : {0, 2, 4}) {
    const double scale = std::pow(10.0, n);
    for (int i = 0; i < 20000; ++i) {
      const std::int64_t k = any(random);
      // Adds half a step away from zero, then lets integer division cut toward zero: 125 gives 130
      // / 10 = 13, -125 gives -13, and 124 gives 129 / 10 = 12.
      const std::int64_t away = (k + (k < 0 ? -5 : 5)) / 10;
      const double x = static_cast<double>(k) / (scale * 10);
      ASSERT_EQ(round_half_away(x, n), static_cast<double>(away) / scale) << k << " at " << n;
    }
  }
}

// The rounding read off the shortest text's digits, as a person would round them: the digits kept, one
// more when the next is 5 or above, read back as that many hundredths (or whatever `decimals` gives).
double rounded_by_text(double value, int decimals) {
  std::string text = plain_float_text(value);
  const bool negative = text.front() == '-';
  if (negative) text.erase(0, 1);
  const std::size_t point = text.find('.');
  // With nothing to cut off, the value itself goes back, so -0.0 and large integers keep their
  // bits.
  if (point == std::string::npos || text.size() - point - 1 <= static_cast<std::size_t>(decimals))
    return value;
  // Dropping the point makes the kept digits an integer, and the leading 0 catches a carry: 9.995
  // at 2 places gives "0999", the next digit 5 turns it into "1000", and 1000e-2 reads as 10. That
  // 0 also ends the loop over nines.
  std::string kept = "0" + text.substr(0, point) + text.substr(point + 1, static_cast<std::size_t>(decimals));
  if (text[point + 1 + static_cast<std::size_t>(decimals)] >= '5') {
    std::size_t at = kept.size() - 1;
    while (kept[at] == '9') kept[at--] = '0';
    ++kept[at];
  }
  // The sign goes back on before reading, so -0.001 at 2 places is read from "-0000e-2" and stays
  // a negative zero.
  return std::stod((negative ? "-" : "") + kept + "e-" + std::to_string(decimals));
}

// Values of every shape the figures meet: short decimals, products and quotients with long texts, halves
// that binary cannot hold, tiny and huge magnitudes.
TEST(FloatText, RoundingAgreesWithTheShortestTextsDigitsOnRandomValues) {
  std::mt19937_64 random(46);
  std::uniform_int_distribution<std::int64_t> digits(-99'999'999'999, 99'999'999'999);
  std::uniform_int_distribution<int> places(0, 12), shape(0, 5);
  const double factors[] = {7.1, 1.0837, 1.0 / 3, 0.0375, 6.5};
  for (int i = 0; i < 300000; ++i) {
    double value = static_cast<double>(digits(random)) / std::pow(10.0, places(random));
    switch (shape(random)) {
      case 0:
        value *= factors[static_cast<std::size_t>(i) % std::size(factors)];
        break;
      case 1:
        value = value / 100 * 100 * 100;
        break;  // a share in per cent, as percent2 forms it
      case 2:
        // An integer plus or minus 0.005, such as 3.005 or 2.995: a half at two places that binary
        // holds only nearly.
        value = std::trunc(value) + 0.005 * (i % 2 == 0 ? 1 : -1);
        break;
      case 3:
        value *= 1e-9;
        break;
      case 4:
        // Reaches about 1e17, beyond 2^53, where a double has no fraction left and must come back
        // unchanged.
        value *= 1e6;
        break;
      default:
        break;
    }
    for (const int decimals : {0, 2, 4}) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(round_half_away(value, decimals)),
                std::bit_cast<std::uint64_t>(rounded_by_text(value, decimals)))
          << plain_float_text(value) << " to " << decimals;
    }
  }
}

}  // namespace
}  // namespace zantel_lib::platform
