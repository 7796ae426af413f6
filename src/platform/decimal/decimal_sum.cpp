#include "platform/decimal/decimal_sum.h"

#include <cassert>

#include "platform/decimal/decimal_internal.h"

namespace zantel_lib::platform {

namespace {

using decimal_detail::Access;
using decimal_detail::kMaxMagnitude;
using decimal_detail::kPow10;
using decimal_detail::Wide;

Wide at_scale_28(const Decimal& term) {
  return Wide::mul(Access::magnitude(term), kPow10[Decimal::kMaxScale - term.scale()]);
}

}  // namespace

void DecimalSum::add(const Decimal& term) {
  Limbs& side = term.is_negative() ? negative_ : positive_;
  Wide sum = Wide::from_limbs(side);
  sum.add(at_scale_28(term));
  side = sum.limbs();
  ++terms_of_scale_[term.scale()];
}

void DecimalSum::remove(const Decimal& term) {
  assert(terms_of_scale_[term.scale()] > 0);
  Limbs& side = term.is_negative() ? negative_ : positive_;
  Wide sum = Wide::from_limbs(side);
  sum.sub(at_scale_28(term));
  side = sum.limbs();
  --terms_of_scale_[term.scale()];
}

std::optional<Decimal> DecimalSum::total() const {
  std::uint32_t scale = Decimal::kMaxScale;
  while (scale > 0 && terms_of_scale_[scale] == 0) --scale;
  const std::uint32_t drop = Decimal::kMaxScale - scale;

  // Every partial sum is at most the sum of all magnitudes, at a scale no larger: when that fits, no
  // addition in any order rounds.
  Wide magnitudes = Wide::from_limbs(positive_);
  magnitudes.add(Wide::from_limbs(negative_));
  if (magnitudes > Wide::mul(kMaxMagnitude, kPow10[drop])) return std::nullopt;

  const Wide pos = Wide::from_limbs(positive_), neg = Wide::from_limbs(negative_);
  const bool negative = neg > pos;
  Wide difference = negative ? neg : pos;
  difference.sub(negative ? pos : neg);
  // The terms' digits beyond `scale` are zeros, so the division is exact; one 128-bit division when
  // the difference fits, as it does for every everyday amount.
  const auto& limbs = difference.limbs();
  if (limbs[2] == 0 && limbs[3] == 0)
    return Access::make(difference.low128() / kPow10[drop], scale, negative);
  for (std::uint32_t left = drop; left > 0;) {
    const std::uint32_t step = left < 9 ? left : 9;
    [[maybe_unused]] const std::uint32_t remainder =
        difference.divmod(static_cast<std::uint32_t>(kPow10[step]));
    assert(remainder == 0);
    left -= step;
  }
  return Access::make(difference.low128(), scale, negative);
}

}  // namespace zantel_lib::platform
