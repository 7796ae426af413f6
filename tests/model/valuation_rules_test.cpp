// What every door stores of a valuation: quantity × unit price as the amount, at a positive rate, its
// converted amount within the decimal range.
#include "model/valuation_rules.h"

#include <gtest/gtest.h>

#include "platform/decimal/decimal_test_support.h"

namespace zantel_lib::model {
namespace {

using platform::test::dec;

// A null error marks a row that must succeed. The amount column is checked only for those rows, so
// in refused rows it is just filler. The zero rows show that the message repeats the rate as
// written, "0" or "0.000".
TEST(ValuationRules, RefusesWhatWouldBreakAView) {
  struct Case {
    const char *quantity, *unit_price, *amount, *rate, *error;
  } cases[] = {
      {"10", "100", "1000", "7.2", nullptr},
      {"10", "15.50", "155", "1", nullptr},
      {"10", "100", "1000", "0", "Invalid exchange_rate: 0 is no rate, a rate must be above 0"},
      {"10", "100", "1000", "0.000", "Invalid exchange_rate: 0.000 is no rate, a rate must be above 0"},
      {"10", "100", "1000", "-7.2", "Invalid exchange_rate: -7.2 is no rate, a rate must be above 0"},
      {"10", "100", "1000", "79228162514264337593543950335",
       "Invalid exchange_rate: 1000 × 79228162514264337593543950335 is beyond the decimal range"},
      {"1000", "1", "1000", "100000000000000000000000000",
       "Invalid exchange_rate: 1000 × 100000000000000000000000000 is beyond the decimal range"},
      {"79228162514264337593543950335", "1.5", "1", "1",
       "Invalid amount: 79228162514264337593543950335 × 1.5 is beyond the decimal range"},
  };
  // The row 10, 15.50, 1 multiplies to 155.00 and succeeds. In the last row quantity × unit price
  // already overflows, so the error names the amount and not the rate.
  for (const auto& c : cases) {
    const auto checked = valuation_amount(dec(c.quantity), dec(c.unit_price), dec(c.rate));
    if (!c.error) {
      ASSERT_TRUE(checked) << c.quantity << " " << c.rate << ": " << checked.error().full();
      // Decimals compare by value, so 155 matches 155.00 here; trailing zeros go unnoticed.
      EXPECT_EQ(*checked, dec(c.amount));
      continue;
    }
    ASSERT_FALSE(checked) << c.error;
    EXPECT_EQ(checked.error().message(), c.error);
  }
  // Comparing text pins the scale that the table can't see: the two decimals of 15.50 survive into
  // the amount.
  EXPECT_EQ(valuation_amount(dec("10"), dec("15.50"), dec("7.1"))->to_string(), "155.00");
}

}  // namespace
}  // namespace zantel_lib::model
