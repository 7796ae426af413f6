// The plain text of a 64-bit float: the shortest decimal digits that read back to the same value, in
// positional notation, never an exponent; a whole number has no point (3, -0, 0.0000001, 1e21 as
// 1000000000000000000000). Used for floats stored in decimal text columns and for reading floats as
// exact decimals. Pure functions, callable from any thread.
#pragma once

#include <cstddef>
#include <string>

namespace zantel_lib::platform {

// Room for the longest text (the smallest subnormal has 324 digits after the point).
inline constexpr std::size_t kMaxPlainFloatText = 400;

// Writes into `out` (at least kMaxPlainFloatText bytes) and returns the length. Non-finite values are
// written "NaN", "inf" and "-inf".
std::size_t write_plain_float_text(double value, char* out);
std::string plain_float_text(double value);

// `value` rounded to `decimals` places (0 to 17), halves away from zero, as its shortest text reads: 1.005
// gives 1.01, where round(1.005 × 100) ÷ 100 gives 1 (the product is 100.49999999999999). A value with no
// more places, and one not finite, is given back as it is.
double round_half_away(double value, int decimals);

// a × b as the product of their shortest texts, to the nearest float: 6 × 0.0375 gives 0.225, where the
// binary product is 0.22499999999999998. A product beyond the decimal's range is the binary one.
double exact_product(double a, double b);

}  // namespace zantel_lib::platform
