// UTF-8 well-formedness (no overlong forms, no surrogates, nothing past U+10FFFF) and repair, for
// text that arrives from files, the database, requests and JSON. Pure; callable from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace zantel_lib::platform::text {

// Length of the well-formed sequence that starts `text` (1 for ASCII), or 0 when it is malformed,
// cut short, or `text` is empty.
std::size_t utf8_sequence_length(std::string_view text);

// Every byte below 0x80: the common case of stored and sent texts, decided inline, a word at a time.
inline bool is_ascii(std::string_view text) {
  constexpr std::size_t kWord = sizeof(std::uint64_t);
  const char* p = text.data();
  std::size_t left = text.size();
  std::uint64_t bits = 0;
  if (left >= kWord) {
    for (; left > kWord; p += kWord, left -= kWord) {
      std::uint64_t word = 0;
      std::memcpy(&word, p, kWord);
      bits |= word;
    }
    // The word that ends the text, overlapping bytes already taken.
    std::uint64_t word = 0;
    std::memcpy(&word, p + left - kWord, kWord);
    bits |= word;
  } else {
    for (; left > 0; ++p, --left) bits |= static_cast<unsigned char>(*p);
  }
  return (bits & 0x8080808080808080ULL) == 0;
}

// Index of the first byte that does not begin a well-formed sequence, if any.
std::optional<std::size_t> first_invalid_utf8(std::string_view text);

inline bool is_valid_utf8(std::string_view text) {
  return is_ascii(text) || !first_invalid_utf8(text).has_value();
}

// `text` with every byte that begins no well-formed sequence replaced by U+FFFD.
std::string valid_utf8(std::string_view text);

}  // namespace zantel_lib::platform::text
