// The texts of the record mapping's errors ("invalid type: {}, expected {}" and the others) and the
// words that describe a value met. Used by both readers and by codecs; pure functions, any thread.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/json/kind.h"

namespace zantel_lib::platform::json {

// Descriptions of a value met: "null", "boolean `true`", "integer `5`", "floating point `2.0`",
// "string \"abc\"" (quoted and escaped as a debug string), "sequence", "map".
std::string describe_number(const Number& n);
std::string describe_string(std::string_view s);
std::string describe_bool(bool b);

std::string invalid_type(std::string_view met, std::string_view expected);
std::string invalid_value(std::string_view met, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
// The fault a parser found in a text, with the text unless the fault shows it already: "premature end
// of input in string \"2025-01-01\"".
std::string fault_in(std::string_view fault, std::string_view text);
std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);
// "unknown variant `x`, expected `a` or `b`" / "expected one of `a`, `b`, `c`".
std::string unknown_variant(std::string_view met, std::span<const std::string_view> accepted);
// "struct X" and "struct X with N elements".
std::string struct_expectation(std::string_view name);
std::string struct_length_expectation(std::string_view name, std::size_t fields);

}  // namespace zantel_lib::platform::json
