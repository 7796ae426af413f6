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

void FloatTextSum::add(double term) {
  binary_ += term;
  take(term, 1);
}

void FloatTextSum::remove(double term) {
  binary_ -= term;
  take(term, -1);
}

void FloatTextSum::take(double term, int sign) {
  if (binary_only_) return;
  double digits = 0;
  int places = 0;
  if (decimal_detail::short_decimal(term, digits, places)) {
    const Scaled scaled = static_cast<Scaled>(static_cast<std::int64_t>(digits)) *
                          static_cast<Scaled>(kPow10[kShortPlaces - places]);
    if (places > places_) places_ = places;
    if (__builtin_add_overflow(short_terms_, sign * scaled, &short_terms_)) binary_only_ = true;
    return;
  }
  const auto decimal = Decimal::from_double(term);
  if (!decimal) {
    binary_only_ = true;
    return;
  }
  sign > 0 ? long_terms_.add(*decimal) : long_terms_.remove(*decimal);
  any_long_ = true;
}

double FloatTextSum::value() const {
  if (binary_only_) return binary_;
  const bool negative = short_terms_ < 0;
  // Every short term is a whole number of 10^-places_: the sum is too.
  const u128 magnitude = (negative ? -static_cast<u128>(short_terms_) : static_cast<u128>(short_terms_)) /
                         kPow10[kShortPlaces - places_];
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
