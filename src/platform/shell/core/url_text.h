// Text helpers for request targets: percent-decoding and query parameters.
// Pure functions; callable from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zantel_lib::platform::shell {

// Decodes %XX escapes (a malformed escape stays as written); the result is valid UTF-8.
std::string percent_decode(std::string_view text);

// The decoded value of the first `name=value` pair of a query string ("a=1&b=2"), "+" read as a blank.
std::optional<std::string> query_param(std::string_view query, std::string_view name);

}  // namespace zantel_lib::platform::shell
