// UTF-8 well-formedness (no overlong forms, no surrogates, nothing past U+10FFFF) and repair, for
// text that arrives from files, the database, requests and JSON. Pure; callable from any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zantel_lib::platform::text {

// Length of the well-formed sequence that starts `text` (1 for ASCII), or 0 when it is malformed,
// cut short, or `text` is empty.
std::size_t utf8_sequence_length(std::string_view text);

// Index of the first byte that does not begin a well-formed sequence, if any.
std::optional<std::size_t> first_invalid_utf8(std::string_view text);

inline bool is_valid_utf8(std::string_view text) {
  return !first_invalid_utf8(text).has_value();
}

// `text` with every byte that begins no well-formed sequence replaced by U+FFFD.
std::string valid_utf8(std::string_view text);

}  // namespace zantel_lib::platform::text
