// Internals shared by the decimal's source files: 128-bit and 256-bit unsigned arithmetic, powers of ten,
// the one rounding step that brings an exact intermediate back into the decimal's range, and the shortest
// digits of a float.
// Only src/platform/decimal includes this header.
#pragma once

#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "platform/decimal/decimal.h"
#include "platform/text/number.h"

namespace zantel_lib::platform::decimal_detail {

__extension__ typedef unsigned __int128 u128;

inline constexpr u128 kMaxMagnitude = (u128{1} << 96) - 1;
inline constexpr std::string_view kOverflow = "Decimal overflow";

inline constexpr std::array<u128, 39> kPow10 = [] {
  std::array<u128, 39> table{};
  table[0] = 1;
  for (std::size_t i = 1; i < table.size(); ++i) table[i] = table[i - 1] * 10;
  return table;
}();

// A 256-bit unsigned integer in four little-endian 64-bit limbs; large enough for a 96-bit magnitude
// times 10^28 plus another such value, and for the full product of two 96-bit magnitudes.
class Wide {
 public:
  constexpr Wide() = default;
  explicit constexpr Wide(u128 v)
      : limb_{static_cast<std::uint64_t>(v), static_cast<std::uint64_t>(v >> 64)} {}

  static constexpr Wide from_limbs(const std::array<std::uint64_t, 4>& limbs) {
    Wide w;
    w.limb_ = limbs;
    return w;
  }
  const std::array<std::uint64_t, 4>& limbs() const { return limb_; }

  // The full product of two 128-bit values.
  static Wide mul(u128 a, u128 b) {
    const std::uint64_t a0 = static_cast<std::uint64_t>(a), a1 = static_cast<std::uint64_t>(a >> 64);
    const std::uint64_t b0 = static_cast<std::uint64_t>(b), b1 = static_cast<std::uint64_t>(b >> 64);
    const u128 p00 = u128{a0} * b0, p01 = u128{a0} * b1, p10 = u128{a1} * b0, p11 = u128{a1} * b1;
    Wide r;
    r.limb_[0] = static_cast<std::uint64_t>(p00);
    const u128 mid = (p00 >> 64) + static_cast<std::uint64_t>(p01) + static_cast<std::uint64_t>(p10);
    r.limb_[1] = static_cast<std::uint64_t>(mid);
    const u128 high = (mid >> 64) + (p01 >> 64) + (p10 >> 64) + static_cast<std::uint64_t>(p11);
    r.limb_[2] = static_cast<std::uint64_t>(high);
    r.limb_[3] = static_cast<std::uint64_t>((high >> 64) + (p11 >> 64));
    return r;
  }

  bool fits_magnitude() const { return limb_[3] == 0 && limb_[2] == 0 && (limb_[1] >> 32) == 0; }
  u128 low128() const { return (u128{limb_[1]} << 64) | limb_[0]; }
  bool is_odd() const { return (limb_[0] & 1) != 0; }

  // Callers keep sums below 2^256 (their operands stay below 2^191).
  void add(const Wide& other) {
    u128 carry = 0;
    for (std::size_t i = 0; i < limb_.size(); ++i) {
      const u128 sum = u128{limb_[i]} + other.limb_[i] + carry;
      limb_[i] = static_cast<std::uint64_t>(sum);
      carry = sum >> 64;
    }
    assert(carry == 0);
  }
  // Requires *this >= other.
  void sub(const Wide& other) {
    std::uint64_t borrow = 0;
    for (std::size_t i = 0; i < limb_.size(); ++i) {
      const std::uint64_t a = limb_[i], b = other.limb_[i];
      const std::uint64_t diff = a - b - borrow;
      borrow = (a < b || (a == b && borrow != 0)) ? 1 : 0;
      limb_[i] = diff;
    }
    assert(borrow == 0);
  }
  void increment() { add(Wide(1)); }
  // Divides in place and returns the remainder.
  std::uint32_t divmod(std::uint32_t divisor) {
    u128 rem = 0;
    for (std::size_t i = limb_.size(); i-- > 0;) {
      const u128 cur = (rem << 64) | limb_[i];
      limb_[i] = static_cast<std::uint64_t>(cur / divisor);
      rem = cur % divisor;
    }
    return static_cast<std::uint32_t>(rem);
  }

  friend std::strong_ordering operator<=>(const Wide& a, const Wide& b) {
    for (std::size_t i = a.limb_.size(); i-- > 0;) {
      if (a.limb_[i] != b.limb_[i]) return a.limb_[i] <=> b.limb_[i];
    }
    return std::strong_ordering::equal;
  }
  friend bool operator==(const Wide&, const Wide&) = default;

 private:
  std::array<std::uint64_t, 4> limb_{};
};

struct Access {
  static u128 magnitude(const Decimal& d) { return (u128{d.hi_} << 64) | d.lo_; }
  static Decimal make(u128 magnitude, std::uint32_t scale, bool negative) {
    assert(magnitude <= kMaxMagnitude && scale <= Decimal::kMaxScale);
    Decimal d;
    d.lo_ = static_cast<std::uint64_t>(magnitude);
    d.hi_ = static_cast<std::uint32_t>(magnitude >> 64);
    d.scale_ = static_cast<std::uint8_t>(scale);
    d.negative_ = negative && magnitude != 0;
    return d;
  }
};

// The decimal of the exact value `magnitude` x 10^-scale: digits are dropped from the right, rounding half
// to even, until the scale is at most 28 and the magnitude fits in 96 bits; fails with "Decimal overflow"
// when that needs a scale below 0.
Result<Decimal> fit(Wide magnitude, std::uint32_t scale, bool negative);

// Both magnitudes brought to the larger of the two scales.
struct Aligned {
  Wide a, b;
  std::uint32_t scale;
};
Aligned align(const Decimal& a, const Decimal& b);

inline constexpr const auto& kExactPow10 = text::kExactPowersOfTen;

// The shortest digits that read back to a finite `value` (std::to_chars), d0 d1 ... with d0 in the place
// 10^exponent, and no sign.
class ShortestDigits {
 public:
  explicit ShortestDigits(double value) {
    const auto written = std::to_chars(text_, text_ + sizeof text_, value, std::chars_format::scientific);
    assert(written.ec == std::errc());
    const char* end = written.ptr;
    // [-]d[.ddd]e±dd[d]: the exponent's two or three digits end the text, so its 'e' is found from the
    // end. The point gives way to the first digit, so that the digits run unbroken in place.
    const char* e = end[-4] == 'e' ? end - 4 : end - 5;
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), end, exponent_);
    char* first = text_ + (text_[0] == '-' ? 1 : 0);
    if (first + 1 != e) {
      first[1] = first[0];
      ++first;
    }
    digits_ = first;
    count_ = static_cast<int>(e - first);
  }
  ShortestDigits(const ShortestDigits&) = delete;
  ShortestDigits& operator=(const ShortestDigits&) = delete;

  const char* digits() const { return digits_; }
  int count() const { return count_; }
  int exponent() const { return exponent_; }

 private:
  char text_[32];
  const char* digits_;
  int count_;
  int exponent_ = 0;
};

// `x` as digits ÷ 10^places, its shortest text read exactly, when that text has fewer than 16 digits: the
// fewest places whose nearest whole count of them reads back to `x`. Below 10^15 digits, the gap
// between two such decimals is wider than the values that read back to `x`, so the one found is the
// shortest text's, and the rounding of x × 10^places cannot move it to another whole number.
inline bool short_decimal(double x, double& digits, int& places) {
  for (places = 0; places <= 15; ++places) {
    digits = std::rint(x * kExactPow10[places]);  // inlined, where nearbyint is a call
    if (std::fabs(digits) >= 1e15) return false;
    if (digits / kExactPow10[places] == x) return true;
  }
  return false;
}

}  // namespace zantel_lib::platform::decimal_detail
