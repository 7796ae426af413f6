/*
 * Exercises the checked arithmetic, sign handling and ordering of Decimal. The tables give
 * operands and results as text, so the arithmetic tests check the number of decimals as well as
 * the value, and failures are compared as text in the same column. The ordering test compares by
 * value instead, where trailing zeros don't matter. A last test runs random operands through the
 * same operations and checks them against each other, without a table of expected results.
 */
#include <gtest/gtest.h>

#include <compare>
#include <random>
#include <string>

#include "platform/decimal/decimal.h"
#include "platform/decimal/decimal_test_support.h"

namespace zantel_lib::platform {
namespace {

using test::dec;
using test::kMax;
using test::outcome;

const std::string kOverflow = "error: Decimal overflow";

// Results are kept as text because Decimal equality ignores scale: "0.00" and "0" are equal values
// but different expectations here.
struct BinaryCase {
  std::string a, b;
  std::string expected;  // the written form, or "error: " and the message
};

// A sum takes the larger scale of its operands, so -1.50 + 1.5 gives 0.00. Decimals are given up
// only when the digits no longer fit: in the last row the exact sum would need 28 decimals after a
// 28-digit whole part, so it falls back to one decimal and the tiny operand vanishes.
TEST(DecimalArithmetic, AddAlignsScalesAndRoundsOnlyWhenItMust) {
  const BinaryCase cases[] = {
      {"1.5", "2.25", "3.75"},
      {"10", "0.01", "10.01"},
      {"-1.50", "1.5", "0.00"},
      {"-5", "-3", "-8"},
      {"-5", "3.0", "-2.0"},
      {"0", "0", "0"},
      {"1", "0.0000000000000000000000000001", "1.0000000000000000000000000001"},
      {"18446744073709551615", "1", "18446744073709551616"},  // carry out of the low 64 bits
      {kMax, "-1", "79228162514264337593543950334"},
      {kMax, "1", kOverflow},
      {"-" + kMax, "-1", kOverflow},
      // the exact sum needs more digits than 96 bits hold at the larger scale
      {kMax, "0.4", kMax},
      {kMax, "0.5", kOverflow},  // ...335.5 rounds to the even ...336
      {"79228162514264337593543950334", "0.5", "79228162514264337593543950334"},
      {"7922816251426433759354395033.5", "0.0000000000000000000000000001", "7922816251426433759354395033.5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(dec(c.a).checked_add(dec(c.b))), c.expected) << c.a << " + " << c.b;
    // Swapping the operands must change nothing, which also covers the case where the other side
    // is the one to be rescaled.
    EXPECT_EQ(outcome(dec(c.b).checked_add(dec(c.a))), c.expected) << c.b << " + " << c.a;
  }
}

// Equal operands keep their scale, so 0.1 - 0.1 is 0.0. Subtracting -0.5 from ...334 gives
// ...334.5, a tie that goes to the even ...334.
TEST(DecimalArithmetic, SubtractKeepsTheLargerScale) {
  const BinaryCase cases[] = {
      {"1.5", "2.25", "-0.75"},
      {"10", "0.01", "9.99"},
      {"-1.50", "1.5", "-3.00"},
      {"0.1", "0.1", "0.0"},
      {"-5", "-3", "-2"},
      {"1", "0.0000000000000000000000000001", "0.9999999999999999999999999999"},
      {"18446744073709551616", "1", "18446744073709551615"},  // borrow across the low 64 bits
      {kMax, "0.4", kMax},                                    // ...334.6 rounds up
      {"79228162514264337593543950334", "-0.5", "79228162514264337593543950334"},
      {"7922816251426433759354395033.5", "0.0000000000000000000000000001", "7922816251426433759354395033.5"},
      {"-" + kMax, "1", kOverflow},
  };
  for (const auto& c : cases)
    EXPECT_EQ(outcome(dec(c.a).checked_sub(dec(c.b))), c.expected) << c.a << " - " << c.b;
}

// The scales of the factors add up, so 10 × 15.50 is 155.00 and 0 × -3.25 is 0.00, without a sign.
// When the digits don't fit, decimals are rounded away until they do: the largest value × 0.5 ends
// in ...167.5 and becomes the even ...168. Overflow is reported only if the whole part itself is
// too large.
TEST(DecimalArithmetic, MultiplyAddsScales) {
  const BinaryCase cases[] = {
      {"10", "15.50", "155.00"},
      {"1.1", "1.1", "1.21"},
      {"1234.5678", "98765.4321", "121932622.22374638"},
      {"1.5", "-2", "-3.0"},
      {"-0.5", "-0.5", "0.25"},
      {"0", "-3.25", "0.00"},
      {"18446744073709551615", "4294967296", "79228162514264337589248983040"},
      {kMax, "1", kMax},
      // scale 29 is one too many: the last digit is rounded half to even
      {"0.00000000000001", "0.000000000000015", "0.0000000000000000000000000002"},
      {"0.00000000000001", "0.000000000000025", "0.0000000000000000000000000002"},
      {"7.9228162514264337593543950335", "1.0", "7.9228162514264337593543950335"},
      {"0.0000000000000000000000000001", "0.0000000000000000000000000001", "0.0000000000000000000000000000"},
      // the exact product does not fit 96 bits at its scale
      {kMax, "0.5", "39614081257132168796771975168"},
      {"12345678901234.5678", "1000000000000.0001", "12345678901234569034567890.123"},
      // nor at scale 0
      {kMax, "2", kOverflow},
      {"10000000000000000", "10000000000000", kOverflow},
      {"4294967296", "18446744073709551616", kOverflow},
      {"-" + kMax, "1.1", kOverflow},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(dec(c.a).checked_mul(dec(c.b))), c.expected) << c.a << " x " << c.b;
    EXPECT_EQ(outcome(dec(c.b).checked_mul(dec(c.a))), c.expected) << c.b << " x " << c.a;
  }
}

// Unlike multiplication, an exact quotient drops trailing zeros: 1.50 / 3 is 0.5 and 0.00 / 5 is
// 0. An inexact one keeps its full scale even when it rounds to zero. 100 / 3 stops at 27 decimals
// because two digits stand before the point and 29 digits are all that fit. A zero divisor fails
// whatever its scale, even under a zero dividend.
TEST(DecimalArithmetic, DivideGivesTheShortestExactQuotientElseFullPrecision) {
  const BinaryCase cases[] = {
      {"1", "4", "0.25"},
      {"10", "4", "2.5"},
      {"6", "2", "3"},
      {"1.50", "3", "0.5"},
      {"10", "0.5", "20"},
      {"1000", "10", "100"},
      {"-7", "2", "-3.5"},
      {"7", "-0.25", "-28"},
      {"0.00", "5", "0"},
      {kMax, "3", "26409387504754779197847983445"},
      {"1", "0.0000000000000000000000000001", "10000000000000000000000000000"},
      // inexact: as many digits as fit, at most 28 after the point, the last rounded half to even
      {"1", "3", "0.3333333333333333333333333333"},
      {"2", "3", "0.6666666666666666666666666667"},
      {"-2", "3", "-0.6666666666666666666666666667"},
      {"10", "3", "3.3333333333333333333333333333"},
      {"100", "3", "33.333333333333333333333333333"},
      {kMax, "2", "39614081257132168796771975168"},
      {"0.0000000000000000000000000001", "3", "0.0000000000000000000000000000"},
      {"0.0000000000000000000000000002", "3", "0.0000000000000000000000000001"},
      // failures
      {"1", "0", "error: Division by zero"},
      {"0", "0.00", "error: Division by zero"},
      {kMax, "0.1", kOverflow},
      {"10", "0.0000000000000000000000000001", kOverflow},
  };
  for (const auto& c : cases)
    EXPECT_EQ(outcome(dec(c.a).checked_div(dec(c.b))), c.expected) << c.a << " / " << c.b;
}

TEST(DecimalArithmetic, NegationAndAbsoluteValue) {
  EXPECT_EQ((-dec("1.50")).to_string(), "-1.50");
  EXPECT_EQ((-dec("-1.50")).to_string(), "1.50");
  EXPECT_EQ((-dec("0.00")).to_string(), "0.00");
  // Zero never carries a minus sign, so negating it must leave is_negative false.
  EXPECT_FALSE((-dec("0")).is_negative());
  EXPECT_EQ(dec("-2.5").abs().to_string(), "2.5");
  // The range is symmetric, so negating the largest value cannot overflow.
  EXPECT_EQ((-dec(kMax)).to_string(), "-" + kMax);
}

TEST(DecimalCompare, ByValueAcrossScales) {
  // The ordering is weak, not strong: 1.50 and 1.5 are equivalent yet print differently.
  struct Case {
    std::string a, b;
    std::weak_ordering expected;
  };
  const auto less = std::weak_ordering::less, equal = std::weak_ordering::equivalent,
             greater = std::weak_ordering::greater;
  // The largest value and 7.92... share the same digits and differ only in scale, so comparing
  // digits without aligning them would call them equal.
  const Case cases[] = {
      {"1.50", "1.5", equal},
      {"0", "-0.00", equal},
      {"-1", "0.5", less},
      {"-2", "-1.5", less},
      {"-10", "-9.99", less},
      {"10", "9.99", greater},
      {"0.0000000000000000000000000001", "0", greater},
      {"-0.0000000000000000000000000001", "0", less},
      {kMax, "7.9228162514264337593543950335", greater},
      {kMax, kMax + ".0", equal},
  };
  for (const auto& c : cases) {
    const Decimal a = dec(c.a), b = dec(c.b);
    EXPECT_EQ(a <=> b, c.expected) << c.a << " <=> " << c.b;
    // Comparing 0 with an ordering reverses it, turning less into greater, which is what swapped
    // operands must give.
    EXPECT_EQ(b <=> a, 0 <=> c.expected) << c.b << " <=> " << c.a;
    EXPECT_EQ(a == b, c.expected == 0) << c.a << " == " << c.b;
  }
  EXPECT_TRUE(dec("0.000").is_zero());
  EXPECT_FALSE(dec("0.001").is_zero());
  EXPECT_TRUE(dec("-0.001").is_negative());
  EXPECT_EQ(dec("1.500").scale(), 3u);
}

// Random operands small enough that nothing rounds: the operations must undo each other exactly and
// agree with the ordering.
TEST(DecimalArithmetic, ExactOperationsAreConsistent) {
  // The fixed seed repeats the same operands on each run, so a failure can be reproduced.
  std::mt19937_64 rng(424242);
  // Builds a value below 2^40 in digits with 0 to 11 decimals. Short numbers are padded so that a
  // digit stays before the point: 7 at scale 3 becomes "0007", then "0.007".
  const auto random_decimal = [&] {
    std::string text = std::to_string(rng() % (std::uint64_t{1} << 40));
    const std::size_t scale = rng() % 12;
    if (text.size() <= scale) text.insert(0, scale + 1 - text.size(), '0');
    if (scale > 0) text.insert(text.size() - scale, ".");
    return dec((rng() % 2 ? "-" : "") + text);
  };
  for (int i = 0; i < 3000; ++i) {
    const Decimal a = random_decimal(), b = random_decimal();
    const auto sum = a.checked_add(b);
    const auto difference = a.checked_sub(b);
    const auto product = a.checked_mul(b);
    // With these bounds a product stays under 2^80 with at most 22 decimals, and an aligned sum
    // also fits 96 bits, so a failure here is a real error. Stopping also protects the
    // dereferences below.
    ASSERT_TRUE(sum && difference && product);
    EXPECT_EQ(*sum->checked_sub(b), a) << a.to_string() << " " << b.to_string();
    EXPECT_EQ(sum->scale(), std::max(a.scale(), b.scale()));
    EXPECT_EQ(product->scale(), a.scale() + b.scale());
    // The sign of the difference must tell the same story as the ordering. Zero needs its own
    // branch, since is_negative is false for it just as for positive values.
    EXPECT_EQ(difference->is_zero()       ? std::weak_ordering::equivalent
              : difference->is_negative() ? std::weak_ordering::less
                                          : std::weak_ordering::greater,
              a <=> b)
        << a.to_string() << " " << b.to_string();
    // Division by zero returns an error with no value to dereference. Otherwise the quotient is
    // exactly a, though perhaps with fewer trailing zeros, which comparison by value allows.
    if (!b.is_zero()) {
      EXPECT_EQ(*product->checked_div(b), a) << a.to_string() << " " << b.to_string();
    }
  }
}

}  // namespace
}  // namespace zantel_lib::platform
