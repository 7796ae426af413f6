#include "platform/decimal/decimal_sum.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/decimal/decimal_test_support.h"

namespace zantel_lib::platform {
namespace {

using test::dec;
using test::kMax;

// What the total stands for: the terms added one by one to zero.
std::optional<Decimal> added_one_by_one(const std::vector<Decimal>& terms) {
  Decimal total;
  for (const auto& term : terms) {
    auto sum = total.checked_add(term);
    if (!sum) return std::nullopt;
    total = *sum;
  }
  return total;
}

std::string written(const std::optional<Decimal>& value) {
  return value ? value->to_string() : "none";
}

TEST(DecimalSum, TotalIsTheSumAtTheLargestScaleOrNoneWhenItCouldRound) {
  struct Case {
    std::vector<std::string> added;
    std::vector<std::string> removed;
    std::string total;
  };
  const Case cases[] = {
      {{}, {}, "0"},
      {{"1.50", "2", "-0.5"}, {}, "3.00"},
      {{"0.00"}, {}, "0.00"},              // a zero term still brings its scale
      {{"100", "0.50"}, {"0.50"}, "100"},  // a removed term takes its scale with it
      {{"100", "0.50", "1"}, {"0.50"}, "101"},
      {{"-3", "1.5"}, {}, "-1.5"},
      {{"-2.5", "2.5"}, {}, "0.0"},  // zero is never negative
      {{"0.0000000000000000000000000001", "1"}, {}, "1.0000000000000000000000000001"},
      {{kMax}, {}, kMax},
      {{kMax, "-" + kMax}, {}, "none"},  // the exact total is 0, yet a partial sum is at the edge
      {{kMax, "1"}, {}, "none"},         // would overflow
      {{"7922816251426433759354395033.5", "0.01"}, {}, "none"},  // would need rounding at scale 2
      {{kMax, "1"}, {"1"}, kMax},
  };
  for (const auto& c : cases) {
    DecimalSum sum;
    for (const auto& t : c.added) sum.add(dec(t));
    for (const auto& t : c.removed) sum.remove(dec(t));
    EXPECT_EQ(written(sum.total()), c.total) << ::testing::PrintToString(c.added);
  }
}

// Terms replaced one at a time, as carried values are: the total always equals adding afresh.
TEST(DecimalSum, ReplacingTermsAgreesWithAddingAfresh) {
  std::mt19937_64 random(7);
  const std::vector<std::string> pool = {"0",     "1",        "-1",   "12.5", "-12.50",
                                         "0.001", "99999.99", "-0.3", "1e3",  "123456789012345678.901",
                                         "2.0000"};
  std::vector<Decimal> terms(12);
  DecimalSum sum;
  for (auto& t : terms) sum.add(t);
  for (int round = 0; round < 2000; ++round) {
    const std::string& text = pool[random() % pool.size()];
    const Decimal next = text == "1e3" ? *Decimal::parse_scientific(text) : dec(text);
    Decimal& slot = terms[random() % terms.size()];
    sum.remove(slot);
    slot = next;
    sum.add(slot);
    const auto total = sum.total();
    ASSERT_TRUE(total.has_value());
    ASSERT_EQ(total->to_string(), written(added_one_by_one(terms))) << round;
  }
}

}  // namespace
}  // namespace zantel_lib::platform
