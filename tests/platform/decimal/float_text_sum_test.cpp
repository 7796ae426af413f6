#include "platform/decimal/float_text_sum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/decimal/decimal.h"
#include "platform/decimal/float_text.h"

namespace zantel_lib::platform {
namespace {

double sum_of(const std::vector<double>& added, const std::vector<double>& removed = {}) {
  FloatTextSum sum;
  for (double term : added) sum.add(term);
  for (double term : removed) sum.remove(term);
  return sum.value();
}

TEST(FloatTextSum, AddsTheTermsShortestTextsExactly) {
  struct Case {
    std::vector<double> added;
    std::vector<double> removed;
    std::string total;  // the shortest text of the answer
  };
  const Case cases[] = {
      {{}, {}, "0"},
      {{1.005, 1.005, 1.005}, {}, "3.015"},  // the binary sum is 3.0149999999999997
      {{0.1, 0.2}, {}, "0.3"},
      {{1.005, 0.335, 0.335, 0.335, 0.335}, {}, "2.345"},
      {{296.515, -0.005}, {}, "296.51"},
      {{1e14, 0.25}, {}, "100000000000000.25"},            // past 2^53 in units of the places
      {{1.0 / 3.0, 1.0 / 3.0}, {}, "0.6666666666666666"},  // long texts: 0.3333333333333333 each
      {{1.0 / 3.0, 0.005}, {}, "0.3383333333333333"},
      {{120.5, 7.25, 3.1}, {7.25}, "123.6"},       // a removed term leaves what it never added
      {{1e300, 1e300}, {}, "2e+300"},              // beyond the decimal: the binary sum
      {{1e300, 1e300, 1e300}, {1e300}, "2e+300"},  // and a term taken out of it
  };
  for (const auto& c : cases) {
    const double total = sum_of(c.added, c.removed);
    EXPECT_EQ(plain_float_text(total), plain_float_text(std::stod(c.total)))
        << ::testing::PrintToString(c.added) << " less " << ::testing::PrintToString(c.removed);
  }
  EXPECT_EQ(round_half_away(sum_of({1.005, 1.005, 1.005}), 2), 3.02);
}

TEST(FloatTextSum, ATermThatIsNoDecimalGivesTheBinarySum) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(std::isnan(sum_of({1.5, nan})));
  EXPECT_EQ(sum_of({1.5, inf}), inf);
  EXPECT_EQ(sum_of({-inf, 2}), -inf);
}

TEST(FloatTextSum, EqualsTheDecimalSumOfTheTextsOnRandomTerms) {
  std::mt19937_64 random(7);
  std::uniform_int_distribution<std::int64_t> cents(-10'000'000'000, 10'000'000'000);
  std::uniform_int_distribution<int> places(0, 6);
  for (int round = 0; round < 2000; ++round) {
    FloatTextSum sum;
    Decimal expected;
    std::vector<double> terms;
    for (int i = 0; i < 20; ++i) {
      const double term = static_cast<double>(cents(random)) / std::pow(10.0, places(random));
      // Now and then a term whose text is long: a product of two short ones.
      terms.push_back(i % 7 == 0 ? term * 1.0837 : term);
      sum.add(terms.back());
      expected = *expected.checked_add(*Decimal::from_double(terms.back()));
    }
    // Take some out again, as a running total of carried values does.
    for (int i = 0; i < 20; i += 3) {
      sum.remove(terms[i]);
      expected = *expected.checked_sub(*Decimal::from_double(terms[i]));
    }
    ASSERT_EQ(sum.value(), expected.to_double()) << round;
  }
}

}  // namespace
}  // namespace zantel_lib::platform
