/*
 * Turns a double into JSON number text: the shortest round-trip scientific form is split into
 * digits and exponent, and the point is then placed by magnitude. float_text runs append_float on
 * an empty string.
 */
#include "platform/json/float_writer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace zantel_lib::platform::json {

void append_float(std::string& out, double value, ExponentSign sign) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // Shortest round-trip digits d.ddd and the exponent, then laid out by magnitude.
  char buf[32];
  // The longest such text, like -1.7976931348623157e+308, has 24 characters, so the buffer
  // suffices and res.ec needs no check.
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  if (sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  const std::size_t e_at = sci.find('e');
  std::string digits;
  digits += sci[0];
  if (e_at > 1) digits.append(sci.substr(2, e_at - 2));
  const int exponent = std::atoi(std::string(sci.substr(e_at + 1)).c_str());
  const int len = static_cast<int>(digits.size());
  const int kk = exponent + 1;  // 10^(kk-1) <= |value| < 10^kk

  // 1500 has digits 15 and kk 4, giving 1500.0; zero arrives as 0e+00, so kk is 1 and it becomes
  // 0.0.
  if (len <= kk && kk <= 16) {  // whole number
    out += digits;
    out.append(static_cast<std::size_t>(kk - len), '0');
    out += ".0";
  } else if (0 < kk && kk <= 16) {
    out.append(digits, 0, static_cast<std::size_t>(kk));
    out += '.';
    out.append(digits, static_cast<std::size_t>(kk));
  } else if (-5 < kk && kk <= 0) {
    // 1.2e-04 has kk -3: three zeros, then 12, giving 0.00012.
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += digits;
  } else {
    out += digits[0];
    if (len > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'e';
    // A negative exponent gets its minus from to_string.
    if (sign == ExponentSign::Always && kk - 1 >= 0) out += '+';
    out += std::to_string(kk - 1);
  }
}

std::string float_text(double value, ExponentSign sign) {
  std::string out;
  append_float(out, value, sign);
  return out;
}

}  // namespace zantel_lib::platform::json
