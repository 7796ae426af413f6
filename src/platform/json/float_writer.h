// The one text form of a 64-bit float in JSON: the shortest digits that read back to the same value,
// plain notation for magnitudes in [1e-5, 1e16) with a whole number written "3.0", exponent form
// outside ("1e16", "1.5e-7": letter e, a plus sign only when asked for), and null for NaN and the
// infinities.
// Pure functions, any thread.
#pragma once

#include <string>

namespace zantel_lib::platform::json {

// Whether a positive exponent carries its sign: "1e16" (Minus, the shared form) or "1e+16" (Always).
enum class ExponentSign { Minus, Always };

void append_float(std::string& out, double value, ExponentSign sign = ExponentSign::Minus);
std::string float_text(double value, ExponentSign sign = ExponentSign::Minus);

}  // namespace zantel_lib::platform::json
