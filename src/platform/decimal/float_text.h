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

}  // namespace zantel_lib::platform
