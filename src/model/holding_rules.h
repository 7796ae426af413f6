// The threshold every writer and reader of holdings applies alike: below it a quantity, a price or a
// value counts as none, and a difference as no change. Plain constants; any thread.
#pragma once

#include <cmath>

namespace zantel_lib::model {

inline constexpr double kQuantityThreshold = 0.0001;

inline bool beyond_quantity_threshold(double value) {
  return std::abs(value) > kQuantityThreshold;
}

}  // namespace zantel_lib::model
