// The rounding of the analysis outputs: to n decimals, halves away from zero, of the value's shortest
// decimal text (1.005 to 1.01), and per-cent shares formed as a / b * 100 * 100 before that rounding. Pure;
// any thread.
#pragma once

#include "platform/decimal/float_text.h"

namespace zantel_lib::read_model {

inline double round2(double x) {
  return platform::round_half_away(x, 2);
}
inline double round4(double x) {
  return platform::round_half_away(x, 4);
}
inline double percent2(double part, double whole) {
  return platform::round_half_away(part / whole * 100.0 * 100.0, 0) / 100.0;
}

// The value an asset row counts with: its base value, or its market value when the base is exactly 0.
template <class Row>
double allocation_value(const Row& row) {
  return row.current_base_market_value == 0 ? row.current_market_value : row.current_base_market_value;
}

}  // namespace zantel_lib::read_model
