// Stored and sent number texts read as floats: the whole text in from_chars' general form (no blanks,
// no leading "+"), so "1.5x" is no number. Pure; any thread.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zantel_lib::platform::text {

// 10^0 to 10^22: the powers of ten a double holds exactly, so that an integer of at most 53 bits over one
// of them is a single correctly rounded division, as reading the decimal text would round it.
inline constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

inline std::optional<double> parse_double(std::string_view text) {
  // Most stored numbers are short decimals: up to 15 digits with a point between two of them are one
  // exact integer, and one division by an exact power of ten rounds as from_chars does.
  const bool negative = !text.empty() && text.front() == '-';
  std::uint64_t digits = 0;
  int count = 0, after = -1;  // digits after the point, -1 before it
  for (std::size_t i = negative ? 1 : 0; i < text.size(); ++i) {
    const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
    if (digit < 10) {
      digits = digits * 10 + digit;
      after += after >= 0 ? 1 : 0;
      if (++count > 15) break;
    } else if (text[i] == '.' && after < 0 && count > 0) {
      after = 0;
    } else {
      count = 16;  // anything else is for from_chars to judge
      break;
    }
  }
  if (count > 0 && count <= 15 && after != 0) {
    const double magnitude = static_cast<double>(digits) / kExactPowersOfTen[after < 0 ? 0 : after];
    return negative ? -magnitude : magnitude;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace zantel_lib::platform::text
