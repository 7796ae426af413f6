// Texts joined at compile time, so that statements made of shared pieces (a column list, a select) are
// constant data rather than built at every program start. Pure.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace zantel_lib::platform::text {

namespace detail {
template <const std::string_view&... Parts>
inline constexpr auto joined_chars = [] {
  std::array<char, (Parts.size() + ...)> out{};
  auto at = out.begin();
  ((at = std::copy(Parts.begin(), Parts.end(), at)), ...);
  return out;
}();
}  // namespace detail

// The parts one after the other; each is a named constant, as template arguments must be.
template <const std::string_view&... Parts>
inline constexpr std::string_view joined{detail::joined_chars<Parts...>.data(),
                                         detail::joined_chars<Parts...>.size()};

}  // namespace zantel_lib::platform::text
