// The thresholds every writer and reader of holdings applies alike: below the quantity threshold a
// quantity, a price or a value counts as none, and a difference as no change; at or below the emptied
// threshold a holding's final quantity means it was sold out. Plain constants; any thread.
#pragma once

#include <cmath>

namespace zantel_lib::model {

inline constexpr double kQuantityThreshold = 0.0001;

inline constexpr double kEmptiedThreshold = 0.00001;

inline bool beyond_quantity_threshold(double value) {
  return std::abs(value) > kQuantityThreshold;
}

inline bool is_emptied(double final_quantity) {
  return final_quantity <= kEmptiedThreshold;
}

}  // namespace zantel_lib::model
