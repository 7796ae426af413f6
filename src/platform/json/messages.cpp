/*
 * Builds the wording of mapping errors as plain strings. The describe functions turn a value met
 * into a phrase, and the invalid ones set such a phrase beside what was expected, as
 * TextReader::mismatch does. No position is added here. Keys and variant names go between
 * backticks exactly as given, while a described string is escaped.
 */
#include "platform/json/messages.h"

#include <cstdio>

#include "platform/json/float_writer.h"

namespace zantel_lib::platform::json {

std::string describe_number(const Number& n) {
  switch (n.type) {
    case Number::Type::Unsigned:
      return "integer `" + std::to_string(n.u) + "`";
    case Number::Type::Signed:
      return "integer `" + std::to_string(n.i) + "`";
    case Number::Type::Float:
      break;
  }
  return "floating point `" + float_text(n.f) + "`";
}

std::string describe_bool(bool b) {
  return b ? "boolean `true`" : "boolean `false`";
}

std::string describe_string(std::string_view s) {
  std::string out = "string \"";
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Unsigned, because a plain char may be negative for bytes from 0x80 up and would then never
    // equal 0xC2.
    const auto c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\0':
        out += "\\0";
        continue;
      default:
        break;
    }
    unsigned code = c;
    // C1 controls (U+0080..U+009F) arrive as 0xC2 0x80..0x9F; a byte of that range alone is part of
    // another character ("€" is 0xE2 0x82 0xAC) and stays as sent.
    const bool c1_control = c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
                            static_cast<unsigned char>(s[i + 1]) < 0xA0;
    if (c1_control) code = static_cast<unsigned char>(s[i + 1]);
    if (code < 0x20 || code == 0x7F || c1_control) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\u{%x}", code);
      out += buf;
      if (c1_control) ++i;
      continue;
    }
    out += static_cast<char>(c);
  }
  out += '"';
  return out;
}

std::string invalid_type(std::string_view met, std::string_view expected) {
  return "invalid type: " + std::string(met) + ", expected " + std::string(expected);
}

std::string invalid_value(std::string_view met, std::string_view expected) {
  return "invalid value: " + std::string(met) + ", expected " + std::string(expected);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
  return "invalid length " + std::to_string(length) + ", expected " + std::string(expected);
}

std::string fault_in(std::string_view fault, std::string_view text) {
  // The search uses the quoted and escaped form, so a fault that shows the text bare still gets it
  // appended.
  const std::string described = describe_string(text);
  // A fault that shows the text already (a year beyond the text years) is kept as it is.
  if (fault.find(described) != std::string_view::npos) return std::string(fault);
  return std::string(fault) + " in " + described;
}

std::string missing_field(std::string_view key) {
  return "missing field `" + std::string(key) + "`";
}

std::string duplicate_field(std::string_view key) {
  return "duplicate field `" + std::string(key) + "`";
}

// The wording follows the count: one text gives "expected `a`", two are joined by "or", and more
// are listed after "one of" in the order given.
std::string unknown_variant(std::string_view met, std::span<const std::string_view> accepted) {
  std::string out = "unknown variant `" + std::string(met) + "`, expected ";
  if (accepted.size() == 2)
    return out + "`" + std::string(accepted[0]) + "` or `" + std::string(accepted[1]) + "`";
  if (accepted.size() > 2) out += "one of ";
  for (std::size_t i = 0; i < accepted.size(); ++i) {
    if (i > 0) out += ", ";
    out += "`" + std::string(accepted[i]) + "`";
  }
  return out;
}

std::string struct_expectation(std::string_view name) {
  return "struct " + std::string(name);
}

std::string struct_length_expectation(std::string_view name, std::size_t fields) {
  return "struct " + std::string(name) + " with " + std::to_string(fields) +
         (fields == 1 ? " element" : " elements");
}

}  // namespace zantel_lib::platform::json
