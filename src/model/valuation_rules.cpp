#include "model/valuation_rules.h"

#include <string>

namespace zantel_lib::model {

using platform::Decimal;
using platform::Result;

Result<void> check_exchange_rate(const Decimal& rate) {
  if (rate.is_zero() || rate.is_negative())
    return platform::fail("Invalid exchange_rate: " + rate.to_string() +
                          " is no rate, a rate must be above 0");
  return {};
}

// The messages are made only for a value refused: this runs for every valuation an import reads.
Result<Decimal> valuation_amount(const Decimal& quantity, const Decimal& unit_price,
                                 const Decimal& exchange_rate) {
  if (auto rate = check_exchange_rate(exchange_rate); !rate) return std::unexpected(rate.error());
  auto amount = platform::with_context(quantity.checked_mul(unit_price), [&] {
    return "Invalid amount: " + quantity.to_string() + " × " + unit_price.to_string() +
           " is beyond the decimal range";
  });
  if (!amount) return amount;
  // Every view sums the amount in the base currency: a row whose converted value overflows breaks them all.
  if (auto converted = platform::with_context(amount->checked_mul(exchange_rate),
                                              [&] {
                                                return "Invalid exchange_rate: " + amount->to_string() +
                                                       " × " + exchange_rate.to_string() +
                                                       " is beyond the decimal range";
                                              });
      !converted)
    return converted;
  return amount;
}

}  // namespace zantel_lib::model
