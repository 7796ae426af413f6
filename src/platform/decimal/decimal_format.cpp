/*
 * Turns a decimal into text and into a double. One writer lays out sign, digits and point in a
 * caller's buffer, with no terminator, so the string, inline and append forms all rely on the
 * length it returns. The double conversion reads that same text back when a single division could
 * round twice.
 */
#include <charconv>
#include <cstring>

#include "platform/decimal/decimal.h"
#include "platform/decimal/decimal_internal.h"

namespace zantel_lib::platform {

using decimal_detail::Access;
using decimal_detail::u128;

namespace {

// Sign, up to 29 digits (or "0." and 28), a point.
constexpr std::size_t kMaxText = 32;

std::size_t write_text(const Decimal& d, char* out) {
  constexpr std::uint64_t kChunk = 10'000'000'000'000'000'000ULL;  // 10^19
  char digits[40];
  char* const digits_end = digits + sizeof digits;
  char* p = digits_end;
  u128 m = Access::magnitude(d);
  while (m > UINT64_MAX) {
    std::uint64_t chunk = static_cast<std::uint64_t>(m % kChunk);
    m /= kChunk;
    // Writes all 19 digits, zeros included: 20000000000000000005 leaves chunk 5, whose leading
    // zeros must stand between it and the 2.
    for (int i = 0; i < 19; ++i, chunk /= 10) *--p = static_cast<char>('0' + chunk % 10);
  }
  std::uint64_t rest = static_cast<std::uint64_t>(m);
  // Runs at least once, so a zero magnitude still gives one digit.
  do {
    *--p = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);

  // Pads until a digit stands before the point: 5 at scale 3 becomes 0005, then 0.005.
  const std::size_t scale = d.scale();
  while (static_cast<std::size_t>(digits_end - p) <= scale) *--p = '0';
  const std::size_t integer_digits = static_cast<std::size_t>(digits_end - p) - scale;

  char* o = out;
  if (d.is_negative()) *o++ = '-';
  std::memcpy(o, p, integer_digits);
  o += integer_digits;
  if (scale > 0) {
    *o++ = '.';
    std::memcpy(o, p + integer_digits, scale);
    o += scale;
  }
  return static_cast<std::size_t>(o - out);
}

}  // namespace

std::string Decimal::to_string() const {
  char buffer[kMaxText];
  return std::string(buffer, write_text(*this, buffer));
}

Decimal::Text Decimal::to_inline_text() const {
  static_assert(Text::capacity >= kMaxText);
  Text out;
  out.set_size(write_text(*this, out.data()));
  return out;
}

void Decimal::append_to(std::string& out) const {
  char buffer[kMaxText];
  out.append(buffer, write_text(*this, buffer));
}

double Decimal::to_double() const {
  const u128 m = Access::magnitude(*this);
  // Both operands exact in binary, so the one division rounds correctly.
  if (m < (u128{1} << 53) && scale_ <= 22) {
    // 1.25 is 125 / 100; 10^22 is the largest power of ten a double holds exactly.
    const double magnitude =
        static_cast<double>(static_cast<std::uint64_t>(m)) / decimal_detail::kExactPow10[scale_];
    return negative_ ? -magnitude : magnitude;
  }
  char buffer[kMaxText];
  const std::size_t length = write_text(*this, buffer);
  double value = 0;
  std::from_chars(buffer, buffer + length, value);
  return value;
}

}  // namespace zantel_lib::platform
