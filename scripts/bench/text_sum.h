// A sum of doubles, each taken as its shortest decimal text, to the nearest double: three times 1.005
// gives 3.015, where adding the doubles gives 3.0149999999999997, so that totals shown in cents agree with
// the same total added from the stored decimal texts, as the product shows them. Exact in 128 bits at
// 10^-18; a term beyond that gives the doubles' own sum.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>

namespace plain {

class TextSum {
  __extension__ typedef __int128 Scaled;
  __extension__ typedef unsigned __int128 Magnitude;

 public:
  void add(double term) { take(term, 1); }

  double value() const {
    if (!exact_) return binary_;
    // The scaled sum's digits, then "e-18": from_chars rounds the text to the nearest double.
    char text[64];
    char* end = text + sizeof text;
    char* p = end;
    *--p = '8';
    *--p = '1';
    *--p = '-';
    *--p = 'e';
    Magnitude magnitude = scaled_ < 0 ? -static_cast<Magnitude>(scaled_) : static_cast<Magnitude>(scaled_);
    do {
      *--p = static_cast<char>('0' + static_cast<int>(magnitude % 10));
      magnitude /= 10;
    } while (magnitude != 0);
    if (scaled_ < 0) *--p = '-';
    double out = 0;
    std::from_chars(p, end, out);
    return out;
  }

 private:
  static constexpr int kPlaces = 18;

  void take(double term, int sign) {
    binary_ += sign * term;
    if (!exact_) return;
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, term, std::chars_format::scientific);
    // d.ddddde±x: up to 17 digits in `digits`, the last one in the place 10^(x - digits after the point).
    std::int64_t digits = 0;
    int after = -1, exponent = 0;
    const char* p = text;
    const bool negative = *p == '-';
    p += negative;
    for (; p != written.ptr && *p != 'e'; ++p) {
      if (*p == '.') {
        after = 0;
        continue;
      }
      digits = digits * 10 + (*p - '0');
      after += after >= 0;
    }
    if (p == written.ptr || !std::isfinite(term)) {
      exact_ = false;
      return;
    }
    std::from_chars(p + 1 + (p[1] == '+'), written.ptr, exponent);
    const int shift = exponent - (after > 0 ? after : 0) + kPlaces;  // of the last digit, in 10^-18s
    if (shift < 0 || shift > 20) {
      exact_ = false;
      return;
    }
    Scaled scaled = digits;
    for (int i = 0; i < shift; ++i) scaled *= 10;
    if (__builtin_add_overflow(scaled_, (negative ? -sign : sign) * scaled, &scaled_)) exact_ = false;
  }

  Scaled scaled_ = 0;
  double binary_ = 0;
  bool exact_ = true;
};

}  // namespace plain
