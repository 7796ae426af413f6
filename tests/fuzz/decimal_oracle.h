// An exact model of the decimal, on arbitrary-precision integers and written apart from the decimal's
// own code, for the decimal fuzz target: what each reader and each operation must give, as the
// written text, or none when the result is beyond the range (or the text is no decimal).
//   - a value that must be narrowed keeps the largest scale (at most 28, at most its exact scale) at
//     which its magnitude, rounded half to even, fits in 96 bits;
//   - an exact quotient takes the smallest scale that holds it when that fits.
#pragma once

#include <algorithm>
#include <boost/multiprecision/cpp_int.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zantel_fuzz::decimal_oracle {

using Int = boost::multiprecision::cpp_int;

// numerator / denominator, the denominator positive.
struct Rational {
  Int numerator;
  Int denominator = 1;
};

// A decimal as the exact integer `digits` x 10^-scale.
struct Exact {
  Int digits;
  long scale = 0;
};

inline const Int& largest_magnitude() {
  static const Int largest = (Int(1) << 96) - 1;
  return largest;
}

// Decimal digits; a leading zero would make them octal to the integer's own reader.
inline Int integer_of(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? Int(0) : Int(std::string(digits.substr(first)));
}

inline Int pow10(long exponent) {
  return boost::multiprecision::pow(Int(10), static_cast<unsigned>(exponent));
}

// value x 10^scale rounded to an integer, half to even.
inline Int round_at(const Rational& value, long scale) {
  Int n = value.numerator * pow10(scale);
  const bool negative = n < 0;
  if (negative) n = -n;
  Int q = n / value.denominator;
  const Int twice_rest = (n % value.denominator) * 2;
  if (twice_rest > value.denominator || (twice_rest == value.denominator && (q & 1) != 0)) ++q;
  return negative ? Int(-q) : q;
}

// The largest scale up to `most` at which the rounded value fits.
inline std::optional<Exact> narrowed(const Rational& value, long most) {
  for (long scale = most; scale >= 0; --scale) {
    Int digits = round_at(value, scale);
    if (abs(digits) <= largest_magnitude()) return Exact{digits, scale};
  }
  return std::nullopt;
}

inline std::string text_of(const Exact& x) {
  std::string digits = Int(abs(x.digits)).str();
  if (digits.size() <= static_cast<std::size_t>(x.scale)) {
    digits.insert(0, static_cast<std::size_t>(x.scale) + 1 - digits.size(), '0');
  }
  if (x.scale > 0) digits.insert(digits.size() - static_cast<std::size_t>(x.scale), ".");
  return (x.digits < 0 ? "-" : "") + digits;
}

inline std::optional<std::string> written(const std::optional<Exact>& x) {
  if (!x) return std::nullopt;
  return text_of(*x);
}

inline Rational value_of(const Exact& x) {
  return {x.digits, pow10(x.scale)};
}

// ---- the readers ----

// A sign, digits with at most one point, '_' between digits once the first has been seen.
struct Mantissa {
  bool negative = false;
  std::string digits;
  long fraction_digits = 0;
};

inline std::optional<Mantissa> mantissa_of(std::string_view text) {
  Mantissa m;
  std::size_t i = 0;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) m.negative = text[i++] == '-';
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      m.digits += c;
      if (point) ++m.fraction_digits;
    } else if (c == '.' && !point) {
      point = true;
    } else if (c != '_' || m.digits.empty()) {
      return std::nullopt;
    }
  }
  if (m.digits.empty()) return std::nullopt;
  return m;
}

// The mantissa x 10^exponent, narrowed as plain text with (fraction digits - exponent) places is.
inline std::optional<std::string> read_shifted(const Mantissa& m, long exponent) {
  const long places = m.fraction_digits - exponent;
  const std::size_t first = m.digits.find_first_not_of('0');
  if (first == std::string::npos) return text_of({0, std::clamp(places, 0L, 28L)});
  const long significant = static_cast<long>(m.digits.size() - first);
  // At least 10^29, beyond 96 bits; or below 10^-29, zero at scale 28.
  if (significant - places > 29) return std::nullopt;
  if (significant - places < -29) return text_of({0, 28});
  Int digits = integer_of(m.digits);
  if (m.negative) digits = -digits;
  if (places <= 0) return written(narrowed({digits * pow10(-places), 1}, 0));
  return written(narrowed({digits, pow10(places)}, std::min(places, 28L)));
}

inline std::optional<std::string> read_plain(std::string_view text) {
  const auto m = mantissa_of(text);
  if (!m) return std::nullopt;
  return read_shifted(*m, 0);
}

inline std::optional<std::string> read_scientific(std::string_view text) {
  const std::size_t marker = text.find_first_of("eE");
  if (marker == std::string_view::npos) return std::nullopt;
  const auto m = mantissa_of(text.substr(0, marker));
  if (!m) return std::nullopt;
  std::string_view exponent_text = text.substr(marker + 1);
  bool negative = false;
  if (!exponent_text.empty() && (exponent_text[0] == '+' || exponent_text[0] == '-')) {
    negative = exponent_text[0] == '-';
    exponent_text.remove_prefix(1);
  }
  if (exponent_text.empty()) return std::nullopt;
  long exponent = 0;
  for (const char c : exponent_text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Far beyond any text's length, where every exponent acts alike.
    exponent = std::min(exponent * 10 + (c - '0'), 100'000'000'000'000'000L);
  }
  return read_shifted(*m, negative ? -exponent : exponent);
}

// ---- the operations ----

inline std::optional<std::string> sum(const Exact& a, const Exact& b) {
  const long scale = std::max(a.scale, b.scale);
  const Int total = a.digits * pow10(scale - a.scale) + b.digits * pow10(scale - b.scale);
  return written(narrowed({total, pow10(scale)}, std::min(scale, 28L)));
}

inline std::optional<std::string> product(const Exact& a, const Exact& b) {
  const long scale = a.scale + b.scale;
  return written(narrowed({a.digits * b.digits, pow10(scale)}, std::min(scale, 28L)));
}

// b must not be zero.
inline std::optional<std::string> quotient(const Exact& a, const Exact& b) {
  Rational q{a.digits * pow10(b.scale), b.digits * pow10(a.scale)};
  if (q.denominator < 0) {
    q.numerator = -q.numerator;
    q.denominator = -q.denominator;
  }
  for (long scale = 0; scale <= 28; ++scale) {
    const Int scaled = q.numerator * pow10(scale);
    if (scaled % q.denominator != 0) continue;
    const Int digits = scaled / q.denominator;
    if (abs(digits) <= largest_magnitude()) return text_of({digits, scale});
    break;
  }
  return written(narrowed(q, 28));
}

}  // namespace zantel_fuzz::decimal_oracle
