#include "platform/decimal/float_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/decimal/decimal.h"
#include "platform/decimal/decimal_internal.h"

namespace zantel_lib::platform {

std::size_t write_plain_float_text(double value, char* out) {
  if (!std::isfinite(value)) {
    const std::string_view text = std::isnan(value) ? "NaN" : value < 0 ? "-inf" : "inf";
    std::memcpy(out, text.data(), text.size());
    return text.size();
  }
  char* o = out;
  if (std::signbit(value)) *o++ = '-';
  const decimal_detail::ShortestDigits shortest(value);
  const char* digits = shortest.digits();
  const auto count = static_cast<std::size_t>(shortest.count());
  const int exponent = shortest.exponent();

  // Digits before the point: exponent + 1, which may be none or more than the significant digits.
  const int integer_digits = exponent + 1;
  if (integer_digits <= 0) {
    *o++ = '0';
    *o++ = '.';
    std::memset(o, '0', static_cast<std::size_t>(-integer_digits));
    o += -integer_digits;
    std::memcpy(o, digits, count);
    o += count;
  } else if (static_cast<std::size_t>(integer_digits) >= count) {
    std::memcpy(o, digits, count);
    o += count;
    std::memset(o, '0', static_cast<std::size_t>(integer_digits) - count);
    o += static_cast<std::size_t>(integer_digits) - count;
  } else {
    std::memcpy(o, digits, static_cast<std::size_t>(integer_digits));
    o += integer_digits;
    *o++ = '.';
    std::memcpy(o, digits + integer_digits, count - static_cast<std::size_t>(integer_digits));
    o += count - static_cast<std::size_t>(integer_digits);
  }
  return static_cast<std::size_t>(o - out);
}

std::string plain_float_text(double value) {
  char buffer[kMaxPlainFloatText];
  return std::string(buffer, write_plain_float_text(value, buffer));
}

namespace {

// round_half_away when value × 10^decimals is far enough from a half: the shortest text is within half a
// unit in the last place of the value, so the product of the text lies within a few units in the last
// place of the computed product, and both round to the same whole number. That number over the exact
// power of ten is one correctly rounded division, as from_chars reads the rounded digits. None when too
// close to a half to tell, or too large for the margin to hold.
std::optional<double> round_far_from_half(double value, int decimals) {
  const double scaled = value * decimal_detail::kExactPow10[decimals];
  const double magnitude = std::fabs(scaled);
  if (!(magnitude < 0x1p52)) return std::nullopt;
  const double fraction = magnitude - std::trunc(magnitude);
  if (std::fabs(fraction - 0.5) <= magnitude * 0x1p-49 + 0x1p-60) return std::nullopt;
  return std::round(scaled) / decimal_detail::kExactPow10[decimals];
}

// round_half_away of a value whose text has fewer than 16 digits, in integers: the rounded digits are
// read back with one division by an exact power of ten, as from_chars reads them. None for a longer text.
std::optional<double> round_short_text(double value, int decimals) {
  double digits = 0;
  int places = 0;
  if (!decimal_detail::short_decimal(value, digits, places)) return std::nullopt;
  if (places <= decimals) return value;
  const auto unit = static_cast<std::int64_t>(decimal_detail::kPow10[places - decimals]);
  const auto magnitude = static_cast<std::int64_t>(std::fabs(digits));
  const std::int64_t kept = magnitude / unit + (magnitude % unit * 2 >= unit ? 1 : 0);
  return std::copysign(static_cast<double>(kept) / decimal_detail::kExactPow10[decimals], value);
}

}  // namespace

double round_half_away(double value, int decimals) {
  if (!std::isfinite(value) || value == 0) return value;
  if (const auto rounded = round_far_from_half(value, decimals)) return *rounded;
  if (const auto rounded = round_short_text(value, decimals)) return *rounded;
  // The significant digits d0 d1 ..., d0 in the place 10^exponent.
  const decimal_detail::ShortestDigits shortest(value);
  const char* digits = shortest.digits();
  const int count = shortest.count(), exponent = shortest.exponent();

  // The digits kept end in the place 10^-decimals; the next one decides.
  const int kept = exponent + decimals + 1;
  if (kept >= count) return value;
  if (kept < 0) return std::copysign(0.0, value);
  // The result is the integer of the kept digits (one more when the next is 5 or above) × 10^-decimals.
  char mantissa[48];
  char* m = mantissa;
  if (value < 0) *m++ = '-';
  *m++ = '0';  // room for a carry out of the first digit
  std::memcpy(m, digits, static_cast<std::size_t>(kept));
  m += kept;
  if (digits[kept] >= '5') {
    char* d = m - 1;
    while (*d == '9') *d-- = '0';
    ++*d;
  }
  *m++ = 'e';
  m = std::to_chars(m, mantissa + sizeof mantissa, -decimals).ptr;
  double rounded = 0;
  std::from_chars(mantissa, m, rounded);
  return rounded;
}

double exact_product(double a, double b) {
  // Most values (a quantity, a price) are short decimals: the product of their digits is then exact in
  // binary below 2^53, and one division by an exact power of ten rounds it correctly, as the decimal
  // product's own conversion does. Zeros, whose sign the decimal decides, take the decimal way.
  double da = 0, db = 0;
  int pa = 0, pb = 0;
  if (a != 0 && b != 0 && std::isfinite(a) && std::isfinite(b) && decimal_detail::short_decimal(a, da, pa) &&
      decimal_detail::short_decimal(b, db, pb) && pa + pb <= 22) {
    const double digits = da * db;
    if (std::fabs(digits) < 9007199254740992.0) return digits / decimal_detail::kExactPow10[pa + pb];
  }
  const auto x = Decimal::from_double(a), y = Decimal::from_double(b);
  if (!x || !y) return a * b;
  const auto product = x->checked_mul(*y);
  return product ? product->to_double() : a * b;
}

}  // namespace zantel_lib::platform
