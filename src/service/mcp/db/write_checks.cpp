/*
 * Checks dates and decimal numbers and reports failures with the field's name in the message. Each
 * check tests the plain shape or finiteness first and then lets the Date or Decimal parser decide
 * whether the value itself is acceptable.
 */
#include "service/mcp/db/write_checks.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/decimal/decimal.h"
#include "platform/decimal/float_text.h"
#include "platform/time/date.h"

namespace zantel_lib::service::mcp::db {
namespace {

// Accepts ASCII digits only, whatever the locale, and is well defined for negative char values,
// unlike std::isdigit.
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// An optional minus, digits, and optionally a point followed by digits.
bool is_plain_decimal(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  const std::size_t int_start = i;
  while (i < text.size() && is_digit(text[i])) ++i;
  // No digit before this point rejects "", "-" and ".5".
  if (i == int_start) return false;
  if (i == text.size()) return true;
  if (text[i] != '.') return false;
  // For "-12.5" the fraction starts at 4 and the scan ends at 5, the full length. "5." has no
  // digit there and fails, as does "1.5x" for its leftover character.
  const std::size_t frac_start = ++i;
  while (i < text.size() && is_digit(text[i])) ++i;
  return i > frac_start && i == text.size();
}

}  // namespace

platform::Result<void> check_date(std::string_view field, std::string_view text) {
  // The length test comes first, so the fixed positions can be indexed. "2024-2-3" stops here.
  const bool shaped = text.size() == 10 && text[4] == '-' && text[7] == '-' && [&] {
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
      if (!is_digit(text[i])) return false;
    return true;
  }();
  if (!shaped)
    return platform::fail(fmt::format("Invalid {} \"{}\": expected a date as YYYY-MM-DD", field, text));
  if (auto date = platform::time::Date::parse(text); !date)
    return platform::fail(fmt::format("Invalid {} \"{}\": {}", field, text, date.error().message()));
  return {};
}

platform::Result<void> check_decimal_text(std::string_view field, std::string_view text) {
  if (!is_plain_decimal(text))
    return platform::fail(fmt::format("Invalid {} \"{}\": expected a plain decimal number", field, text));
  if (auto value = platform::Decimal::parse(text); !value)
    return platform::fail(fmt::format("Invalid {} \"{}\": {}", field, text, value.error().message()));
  return {};
}

platform::Result<std::string> decimal_text_of(std::string_view field, double value) {
  if (!std::isfinite(value))
    return platform::fail(fmt::format("Invalid {}: the number must be finite", field));
  auto text = platform::plain_float_text(value);
  // A finite number may still be one that Decimal refuses, so the very text to be returned is
  // parsed.
  if (auto decimal = platform::Decimal::parse(text); !decimal)
    return platform::fail(fmt::format("Invalid {} {}: {}", field, text, decimal.error().message()));
  return text;
}

}  // namespace zantel_lib::service::mcp::db
