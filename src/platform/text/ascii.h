// ASCII case folding and hexadecimal digits for protocol texts: header names, hosts, schemes, file
// extensions, tokens and escapes. Locale-free on purpose; pure; callable from any thread.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace zantel_lib::platform::text {

constexpr char to_lower_ascii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (to_lower_ascii(a[i]) != to_lower_ascii(b[i])) return false;
  }
  return true;
}

constexpr bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equals_ignoring_case(text.substr(0, prefix.size()), prefix);
}

namespace detail {
// A table rather than comparisons: digits of random identifiers defeat branch prediction.
inline constexpr auto kHexValues = [] {
  std::array<signed char, 256> values{};
  values.fill(-1);
  for (int d = 0; d < 10; ++d) values['0' + d] = static_cast<signed char>(d);
  for (int d = 0; d < 6; ++d) {
    values['a' + d] = static_cast<signed char>(10 + d);
    values['A' + d] = static_cast<signed char>(10 + d);
  }
  return values;
}();
}  // namespace detail

// The value of one hexadecimal digit of either case, or -1 for any other character.
constexpr int hex_value(char c) {
  return detail::kHexValues[static_cast<unsigned char>(c)];
}

constexpr bool is_hex_digit(char c) {
  return hex_value(c) >= 0;
}

// The lower-case digit of a value 0..15.
constexpr char hex_digit(unsigned value) {
  return "0123456789abcdef"[value & 0xF];
}

}  // namespace zantel_lib::platform::text
