#include <algorithm>

#include "platform/decimal/decimal.h"
#include "platform/decimal/decimal_internal.h"

namespace zantel_lib::platform {

using decimal_detail::Access;
using decimal_detail::kMaxMagnitude;
using decimal_detail::kOverflow;
using decimal_detail::kPow10;
using decimal_detail::u128;
using decimal_detail::Wide;

namespace decimal_detail {

Result<Decimal> fit(Wide magnitude, std::uint32_t scale, bool negative) {
  std::uint32_t dropped = 0;  // the last digit removed
  bool sticky = false;        // any non-zero digit removed before it
  bool any_dropped = false;
  for (;;) {
    while (scale > Decimal::kMaxScale || !magnitude.fits_magnitude()) {
      if (scale == 0) return fail(std::string(kOverflow));
      sticky = sticky || dropped != 0;
      dropped = magnitude.divmod(10);
      any_dropped = true;
      --scale;
    }
    if (!any_dropped) break;
    const bool round_up = dropped > 5 || (dropped == 5 && (sticky || magnitude.is_odd()));
    if (!round_up) break;
    magnitude.increment();
    if (magnitude.fits_magnitude()) break;
    // Rounded up to exactly 2^96: one more digit has to go (it is a 6, so that rounds up once more).
    dropped = 0;
    sticky = false;
  }
  return Access::make(magnitude.low128(), scale, negative);
}

Aligned align(const Decimal& a, const Decimal& b) {
  const std::uint32_t scale = std::max(a.scale(), b.scale());
  return {Wide::mul(Access::magnitude(a), kPow10[scale - a.scale()]),
          Wide::mul(Access::magnitude(b), kPow10[scale - b.scale()]), scale};
}

}  // namespace decimal_detail

namespace {

// a + b with the signs given separately, so subtraction is the same walk with b's sign flipped.
Result<Decimal> add_signed(const Decimal& a, bool a_negative, const Decimal& b, bool b_negative) {
  if (a.scale() == b.scale()) {
    const u128 ma = Access::magnitude(a), mb = Access::magnitude(b);
    if (a_negative == b_negative) {
      const u128 sum = ma + mb;  // below 2^97, no wrap
      if (sum <= kMaxMagnitude) return Access::make(sum, a.scale(), a_negative);
      return decimal_detail::fit(Wide(sum), a.scale(), a_negative);
    }
    return ma >= mb ? Access::make(ma - mb, a.scale(), a_negative)
                    : Access::make(mb - ma, a.scale(), b_negative);
  }
  auto [wa, wb, scale] = decimal_detail::align(a, b);
  if (a_negative == b_negative) {
    wa.add(wb);
    return decimal_detail::fit(wa, scale, a_negative);
  }
  if (wa >= wb) {
    wa.sub(wb);
    return decimal_detail::fit(wa, scale, a_negative);
  }
  wb.sub(wa);
  return decimal_detail::fit(wb, scale, b_negative);
}

}  // namespace

Result<Decimal> Decimal::checked_add(const Decimal& other) const {
  return add_signed(*this, negative_, other, other.negative_);
}

Result<Decimal> Decimal::checked_sub(const Decimal& other) const {
  return add_signed(*this, negative_, other, !other.negative_);
}

Result<Decimal> Decimal::checked_mul(const Decimal& other) const {
  const bool negative = negative_ != other.negative_;
  const std::uint32_t scale = scale_ + other.scale_;
  const u128 a = Access::magnitude(*this), b = Access::magnitude(other);
  if (hi_ == 0 && other.hi_ == 0 && scale <= kMaxScale) {
    const u128 product = a * b;  // two 64-bit factors cannot wrap 128 bits
    if (product <= kMaxMagnitude) return Access::make(product, scale, negative);
  }
  return decimal_detail::fit(Wide::mul(a, b), scale, negative);
}

Result<Decimal> Decimal::checked_div(const Decimal& divisor) const {
  const u128 b = Access::magnitude(divisor);
  if (b == 0) return fail("Division by zero");
  const bool negative = negative_ != divisor.negative_;
  const u128 a = Access::magnitude(*this);

  // Long division of a by b, one decimal digit at a time: m holds the quotient digits so far, r the
  // remainder. The value is (a / b) x 10^(divisor scale - own scale), so m starts at that negated scale.
  u128 m = a / b;
  u128 r = a % b;
  int scale = static_cast<int>(scale_) - static_cast<int>(divisor.scale_);
  const auto next_digit = [&] {
    r *= 10;  // r < b < 2^96, so no wrap
    const u128 digit = r / b;
    r %= b;
    return digit;
  };
  while (scale < 0) {  // digits that belong before the point
    m = m * 10 + next_digit();
    if (m > kMaxMagnitude) return fail(std::string(kOverflow));
    ++scale;
  }
  while (r != 0 && scale < static_cast<int>(kMaxScale)) {
    const u128 saved_r = r;
    const u128 next = m * 10 + next_digit();
    if (next > kMaxMagnitude) {
      r = saved_r;
      break;
    }
    m = next;
    ++scale;
  }
  if (r == 0) {
    while (scale > 0 && m % 10 == 0) {
      m /= 10;
      --scale;
    }
    return Access::make(m, static_cast<std::uint32_t>(scale), negative);
  }
  // Inexact: the next digit and whatever remains beyond it decide the rounding.
  const u128 digit = next_digit();
  const bool round_up = digit > 5 || (digit == 5 && (r != 0 || (m & 1) != 0));
  if (!round_up) return Access::make(m, static_cast<std::uint32_t>(scale), negative);
  return decimal_detail::fit(Wide(m + 1), static_cast<std::uint32_t>(scale), negative);
}

Decimal Decimal::operator-() const {
  return Access::make(Access::magnitude(*this), scale_, !negative_);
}

Decimal Decimal::abs() const {
  return Access::make(Access::magnitude(*this), scale_, false);
}

std::weak_ordering operator<=>(const Decimal& a, const Decimal& b) {
  if (a.negative_ != b.negative_) return a.negative_ ? std::weak_ordering::less : std::weak_ordering::greater;
  std::strong_ordering magnitude = std::strong_ordering::equal;
  if (a.scale_ == b.scale_) {
    magnitude = Access::magnitude(a) <=> Access::magnitude(b);
  } else {
    const auto aligned = decimal_detail::align(a, b);
    magnitude = aligned.a <=> aligned.b;
  }
  return a.negative_ ? 0 <=> magnitude : magnitude;
}

bool operator==(const Decimal& a, const Decimal& b) {
  return (a <=> b) == 0;
}

}  // namespace zantel_lib::platform
