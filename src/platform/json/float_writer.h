// The one text form of a 64-bit float in JSON: the shortest digits that read back to the same value,
// plain notation for magnitudes in [1e-5, 1e16) with a whole number written "3.0", exponent form
// outside ("1e16", "1.5e-7": letter e, no plus sign), and null for NaN and the infinities.
// Pure functions, any thread.
#pragma once

#include <string>

namespace zantel_lib::platform::json {

void append_float(std::string& out, double value);
std::string float_text(double value);

}  // namespace zantel_lib::platform::json
