// Exact decimal numbers for money: a 96-bit magnitude, a scale of 0..28 digits after the point, and a sign.
// The scale is part of the value's written form (1.50 stays 1.50) but not of its identity: comparisons are
// by numeric value. Values are immutable plain data, safe to share between threads.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/error/error.h"
#include "platform/text/inline_text.h"

namespace zantel_lib::platform {

namespace decimal_detail {
struct Access;
}

// Wherever digits must be dropped (parsing past scale 28, products and quotients that do not fit), the
// value is rounded half to even.
class Decimal {
 public:
  static constexpr std::uint32_t kMaxScale = 28;

  // Zero, scale 0.
  constexpr Decimal() = default;

  // Plain text: an optional '+' or '-', digits with at most one point, no exponent; '_' may separate
  // digits once the first digit has been seen. Fails with the parser's "Invalid decimal: ..." texts.
  static Result<Decimal> parse(std::string_view text);
  // A plain mantissa, 'e' or 'E', and an optionally signed exponent (1.5e3 is 1500, -2E-4 is -0.0002).
  static Result<Decimal> parse_scientific(std::string_view text);

  // The readings of a JSON value: a string as plain text, failing that as scientific notation; a 64-bit
  // integer exactly with scale 0; any other number through its shortest round-trip text. The JSON layer
  // replaces the failure texts with its own.
  static Result<Decimal> from_json_string(std::string_view text);
  static Decimal from_json_integer(std::int64_t value);
  static Decimal from_json_unsigned(std::uint64_t value);
  // Fails for non-finite values and magnitudes beyond the decimal range.
  static Result<Decimal> from_double(double value);

  // "-" for a negative value, the integer digits ("0" when none), then "." and exactly scale() digits.
  // Never an exponent. Zero is never written with a sign.
  std::string to_string() const;
  void append_to(std::string& out) const;
  using Text = text::InlineText<32>;
  // The same text without a heap allocation.
  Text to_inline_text() const;
  // The double nearest to the value (correctly rounded).
  double to_double() const;

  // Exact when the result fits; otherwise the scale is reduced with rounding until it does. Fails with
  // "Decimal overflow" when even scale 0 cannot hold the result. A sum keeps the larger scale of the two,
  // a product the sum of both scales.
  Result<Decimal> checked_add(const Decimal& other) const;
  Result<Decimal> checked_sub(const Decimal& other) const;
  Result<Decimal> checked_mul(const Decimal& other) const;
  // An exact quotient takes the smallest scale that holds it (1.50 / 3 is 0.5); an inexact one is rounded
  // to as many digits as fit, at most 28 after the point. Fails with "Division by zero" or
  // "Decimal overflow".
  Result<Decimal> checked_div(const Decimal& divisor) const;

  Decimal operator-() const;
  Decimal abs() const;

  bool is_zero() const { return lo_ == 0 && hi_ == 0; }
  bool is_negative() const { return negative_; }
  std::uint32_t scale() const { return scale_; }

  friend bool operator==(const Decimal& a, const Decimal& b);
  // Weak: 1.5 and 1.50 are equivalent yet written differently.
  friend std::weak_ordering operator<=>(const Decimal& a, const Decimal& b);

 private:
  friend struct decimal_detail::Access;

  // Invariants: the magnitude (hi_:lo_) fits in 96 bits, scale_ <= kMaxScale, zero is never negative.
  std::uint64_t lo_ = 0;
  std::uint32_t hi_ = 0;
  std::uint8_t scale_ = 0;
  bool negative_ = false;
};

}  // namespace zantel_lib::platform
