// Stored and sent number texts read as floats: the whole text in from_chars' general form (no blanks,
// no leading "+"), so "1.5x" is no number. Pure; any thread.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>

namespace zantel_lib::platform::text {

inline std::optional<double> parse_double(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace zantel_lib::platform::text
