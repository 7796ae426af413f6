/*
 * Keeps three running sums: an integer for short decimal texts, a decimal sum for long ones and a
 * plain binary sum that follows each term. A Term is sorted into its kind once, when built, and
 * take() adds or removes it by that kind. value() joins the two decimal sums, or gives the binary
 * one after binary_only_ is set.
 */
#include "platform/decimal/float_text_sum.h"

#include <cstdint>

#include "platform/decimal/decimal_internal.h"

namespace zantel_lib::platform {

namespace {

using decimal_detail::Access;
using decimal_detail::kExactPow10;
using decimal_detail::kMaxMagnitude;
using decimal_detail::kPow10;
using decimal_detail::u128;

constexpr int kShortPlaces = 15;

}  // namespace

FloatTextSum::Term::Term(double value) : binary_(value) {
  double digits = 0;
  if (decimal_detail::short_decimal(value, digits, places_)) {
    // 1.005, read as digits 1005 with 3 places, becomes 1005 * 10^12 units.
    short_ = static_cast<Scaled>(static_cast<std::int64_t>(digits)) *
             static_cast<Scaled>(kPow10[kShortPlaces - places_]);
    return;
  }
  if (const auto decimal = Decimal::from_double(value)) {
    kind_ = Kind::Long;
    long_ = *decimal;
  } else {
    kind_ = Kind::NoDecimal;
  }
}

void FloatTextSum::take(const Term& term, int sign) {
  binary_ += sign * term.binary_;
  if (binary_only_) return;
  switch (term.kind_) {
    case Term::Kind::Short:
      if (term.places_ > places_) places_ = term.places_;
      // An overflow leaves a wrapped short_terms_, which is not read again once binary_only_ is
      // set.
      if (__builtin_add_overflow(short_terms_, sign * term.short_, &short_terms_)) binary_only_ = true;
      return;
    case Term::Kind::Long:
      sign > 0 ? long_terms_.add(term.long_) : long_terms_.remove(term.long_);
      any_long_ = true;
      return;
    case Term::Kind::NoDecimal:
      binary_only_ = true;
      return;
  }
}

double FloatTextSum::value() const {
  if (binary_only_) return binary_;
  const bool negative = short_terms_ < 0;
  // Every short term is a whole number of 10^-places_: the sum is too.
  const u128 magnitude = (negative ? -static_cast<u128>(short_terms_) : static_cast<u128>(short_terms_)) /
                         kPow10[kShortPlaces - places_];
  // Below 2^53 the magnitude converts to a double without rounding. Three times 1.005 is 3015 *
  // 10^12 units, cut to 3015 by 10^12, then 3015 / 1000 gives 3.015.
  if (!any_long_ && magnitude < (u128{1} << 53)) {
    // Both operands exact: the one division rounds correctly.
    const double quotient = static_cast<double>(magnitude) / kExactPow10[places_];
    return negative ? -quotient : quotient;
  }
  if (magnitude > kMaxMagnitude) return binary_;
  DecimalSum total = long_terms_;
  total.add(Access::make(magnitude, static_cast<std::uint32_t>(places_), negative));
  const auto exact = total.total();
  return exact ? exact->to_double() : binary_;
}

}  // namespace zantel_lib::platform
