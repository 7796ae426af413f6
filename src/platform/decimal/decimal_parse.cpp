#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/decimal/decimal.h"
#include "platform/decimal/decimal_internal.h"
#include "platform/decimal/float_text.h"

namespace zantel_lib::platform {

using decimal_detail::Access;
using decimal_detail::kMaxMagnitude;
using decimal_detail::u128;

namespace {

constexpr std::string_view kEmpty = "Invalid decimal: empty";
constexpr std::string_view kTwoPoints = "Invalid decimal: two decimal points";
constexpr std::string_view kUnknownCharacter = "Invalid decimal: unknown character";
constexpr std::string_view kNoDigits = "Invalid decimal: no digits found";
constexpr std::string_view kLeadingSeparator = "Invalid decimal: must start lead with a number";
constexpr std::string_view kTooManyDigits = "Invalid decimal: overflow from too many digits";
constexpr std::string_view kRoundingOverflow = "Invalid decimal: overflow from mantissa after rounding";
constexpr std::string_view kNoExponent = "Invalid decimal: no exponent found";
constexpr std::string_view kBadExponent = "Invalid decimal: invalid exponent";
constexpr std::string_view kNotFinite = "Invalid decimal: not a finite number";

std::unexpected<Error> fault(std::string_view text) {
  return fail(std::string(text));
}

// Fractional digits that no longer fit: they are still checked, then decide the rounding of `magnitude`
// (half to even on the first dropped digit, the rest only telling whether it was exactly a half).
Result<Decimal> round_tail(u128 magnitude, std::uint32_t scale, bool negative, const char* p,
                           const char* end) {
  const int first = *p - '0';
  bool sticky = false;
  for (++p; p != end; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') {
      sticky = sticky || c != '0';
    } else if (c == '.') {
      return fault(kTwoPoints);
    } else if (c != '_') {
      return fault(kUnknownCharacter);
    }
  }
  if (first > 5 || (first == 5 && (sticky || (magnitude & 1) != 0))) {
    ++magnitude;
    if (magnitude > kMaxMagnitude) {
      if (scale == 0) return fault(kRoundingOverflow);
      // 2^96 with one digit less: ...336 / 10 rounds up to ...34.
      magnitude = (magnitude + 4) / 10;
      --scale;
    }
  }
  return Access::make(magnitude, scale, negative);
}

// An optional sign and decimal digits; values beyond any text's length saturate.
bool parse_exponent(std::string_view text, std::int64_t& out) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    value = std::min<std::int64_t>(value * 10 + (c - '0'), 1'000'000'000'000'000);
  }
  out = negative ? -value : value;
  return true;
}

// A mantissa's digits without separators, and how many of them stand before its point.
struct Mantissa {
  bool negative = false;
  std::string digits;
  std::int64_t integer_digits = 0;
};

// The faults are the plain reader's, so both readings name a bad mantissa alike.
Result<Mantissa> scan_mantissa(std::string_view text) {
  if (text.empty()) return fault(kEmpty);
  Mantissa m;
  std::size_t i = 0;
  if (text[0] == '-' || text[0] == '+') m.negative = text[i++] == '-';
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      m.digits.push_back(c);
      m.integer_digits += point ? 0 : 1;
    } else if (c == '.') {
      if (point) return fault(kTwoPoints);
      point = true;
    } else if (c == '_') {
      if (m.digits.empty()) return fault(kLeadingSeparator);
    } else {
      return fault(kUnknownCharacter);
    }
  }
  if (m.digits.empty()) return fault(kNoDigits);
  return m;
}

}  // namespace

Result<Decimal> Decimal::parse(std::string_view text) {
  if (text.empty()) return fault(kEmpty);
  const char* p = text.data();
  const char* const end = p + text.size();
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';

  u128 magnitude = 0;
  std::uint32_t scale = 0;
  bool point = false;
  bool digits = false;
  for (; p != end; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') {
      if (point && scale == kMaxScale) return round_tail(magnitude, scale, negative, p, end);
      const u128 next = magnitude * 10 + static_cast<unsigned>(c - '0');
      if (next > kMaxMagnitude) {
        if (!point) return fault(kTooManyDigits);
        return round_tail(magnitude, scale, negative, p, end);
      }
      magnitude = next;
      digits = true;
      scale += point ? 1 : 0;
    } else if (c == '.') {
      if (point) return fault(kTwoPoints);
      point = true;
    } else if (c == '_') {
      if (!digits) return fault(kLeadingSeparator);
    } else {
      return fault(kUnknownCharacter);
    }
  }
  if (!digits) return fault(kNoDigits);
  return Access::make(magnitude, scale, negative);
}

// The exponent moves the point within the exact digits; the plain reader then rounds them once, as it
// rounds the same value written without an exponent.
Result<Decimal> Decimal::parse_scientific(std::string_view text) {
  const std::size_t marker = text.find_first_of("eE");
  if (marker == std::string_view::npos) return fault(kNoExponent);
  auto mantissa = scan_mantissa(text.substr(0, marker));
  if (!mantissa) return fwd(mantissa);
  std::int64_t exponent = 0;
  if (!parse_exponent(text.substr(marker + 1), exponent)) return fault(kBadExponent);

  const std::string& digits = mantissa->digits;
  const std::size_t leading_zeros = std::min(digits.find_first_not_of('0'), digits.size());
  const std::int64_t fraction_digits =
      static_cast<std::int64_t>(digits.size()) - mantissa->integer_digits - exponent;
  if (leading_zeros == digits.size()) {
    return Access::make(
        0, static_cast<std::uint32_t>(std::clamp<std::int64_t>(fraction_digits, 0, kMaxScale)), false);
  }
  const std::string_view significant = std::string_view(digits).substr(leading_zeros);
  const std::int64_t integer = static_cast<std::int64_t>(significant.size()) - fraction_digits;
  // 10^29 already exceeds the 96-bit range.
  if (integer > 29) return fault(kTooManyDigits);

  std::string plain = mantissa->negative ? "-" : "";
  if (integer <= 0) {
    // From the 30th place on, a digit can no longer round the 28th.
    plain.append("0.").append(static_cast<std::size_t>(std::min<std::int64_t>(-integer, 29)), '0');
    plain.append(significant);
  } else if (integer < static_cast<std::int64_t>(significant.size())) {
    const auto split = static_cast<std::size_t>(integer);
    plain.append(significant.substr(0, split)).append(".").append(significant.substr(split));
  } else {
    plain.append(significant).append(static_cast<std::size_t>(integer) - significant.size(), '0');
  }
  return parse(plain);
}

Result<Decimal> Decimal::from_json_string(std::string_view text) {
  auto plain = parse(text);
  if (plain || text.find_first_of("eE") == std::string_view::npos) return plain;
  return parse_scientific(text);
}

Decimal Decimal::from_json_integer(std::int64_t value) {
  const std::uint64_t magnitude =
      value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  return Access::make(magnitude, 0, value < 0);
}

Decimal Decimal::from_json_unsigned(std::uint64_t value) {
  return Access::make(value, 0, false);
}

Result<Decimal> Decimal::from_double(double value) {
  if (!std::isfinite(value)) return fault(kNotFinite);
  // The shortest digits d.ddd and their exponent: what the plain text spells, without spelling it, when
  // the digits need no rounding to scale 28 and fit the magnitude.
  const decimal_detail::ShortestDigits shortest(value);
  const int count = shortest.count(), exponent = shortest.exponent();
  std::uint64_t digits = 0;
  for (int i = 0; i < count; ++i)
    digits = digits * 10 + static_cast<std::uint64_t>(shortest.digits()[i] - '0');
  const int scale = count - 1 - exponent;
  if (scale >= 0 && scale <= static_cast<int>(kMaxScale))
    return Access::make(digits, static_cast<std::uint32_t>(scale), std::signbit(value));
  if (scale < 0 && -scale <= 19) {
    const u128 magnitude = u128{digits} * decimal_detail::kPow10[-scale];
    if (magnitude <= kMaxMagnitude) return Access::make(magnitude, 0, std::signbit(value));
  }
  char buffer[kMaxPlainFloatText];
  const std::size_t length = write_plain_float_text(value, buffer);
  return parse(std::string_view(buffer, length));
}

}  // namespace zantel_lib::platform
