// A running sum of decimals from which a term can be taken out again, for a total that changes one term
// at a time (a net worth as each asset's value is replaced). Exact: every term is kept at scale 28 in
// 256-bit halves. Plain data; one owner at a time.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/decimal/decimal.h"

namespace zantel_lib::platform {

class DecimalSum {
 public:
  void add(const Decimal& term);
  // `term` must have been added before (and not taken out since).
  void remove(const Decimal& term);

  // What adding the current terms one after another to zero gives, in any order: the exact sum at the
  // largest scale among them. None when some partial sum could need rounding or overflow (the magnitudes
  // together do not fit at that scale); the caller then adds the terms itself.
  std::optional<Decimal> total() const;

 private:
  using Limbs = std::array<std::uint64_t, 4>;
  Limbs positive_{};  // the positive terms' magnitudes at scale 28
  Limbs negative_{};  // the negative terms' magnitudes at scale 28
  std::array<std::uint32_t, Decimal::kMaxScale + 1> terms_of_scale_{};
};

}  // namespace zantel_lib::platform
