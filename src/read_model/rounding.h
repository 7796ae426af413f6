// The rounding of the analysis outputs: to n decimals as round(x * 10^n) / 10^n, halves away from zero,
// and per-cent shares formed as a / b * 100 * 100 before that rounding. Pure; any thread.
#pragma once

#include <cmath>

namespace zantel_lib::read_model {

inline double round2(double x) {
  return std::round(x * 100.0) / 100.0;
}
inline double round4(double x) {
  return std::round(x * 10000.0) / 10000.0;
}
inline double percent2(double part, double whole) {
  return std::round(part / whole * 100.0 * 100.0) / 100.0;
}

// The value an asset row counts with: its base value, or its market value when the base is exactly 0.
template <class Row>
double allocation_value(const Row& row) {
  return row.current_base_market_value == 0 ? row.current_market_value : row.current_base_market_value;
}

}  // namespace zantel_lib::read_model
