// ASCII case folding for scheme, host and file-extension comparisons. Pure; any thread.
#pragma once

#include <cstddef>
#include <string_view>

namespace zantel_lib::platform::shell {

// Whether `text` equals `lower`, ignoring the case of ASCII letters in `text`; `lower` is lower case.
inline bool equals_ignoring_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

}  // namespace zantel_lib::platform::shell
