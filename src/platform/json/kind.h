// The kinds of JSON value the two readers (text and parsed value) report, and the number token they
// hand out. Shared by every codec; plain values, any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <utility>

#include "platform/error/error.h"

namespace zantel_lib::platform::json {

enum class Kind { Null, Bool, Number, String, Array, Object };

// A JSON number as read: an integer that fits 64 bits keeps its exact value (non-negative ones as
// Unsigned, negative ones as Signed); every other number (fraction, exponent, longer integer, -0)
// is a Float.
struct Number {
  enum class Type { Unsigned, Signed, Float };
  Type type = Type::Unsigned;
  uint64_t u = 0;
  int64_t i = 0;
  double f = 0;

  static Number of_unsigned(uint64_t v) { return {Type::Unsigned, v, 0, 0}; }
  static Number of_signed(int64_t v) { return {Type::Signed, 0, v, 0}; }
  static Number of_float(double v) { return {Type::Float, 0, 0, v}; }
  double as_double() const {
    switch (type) {
      case Type::Unsigned:
        return static_cast<double>(u);
      case Type::Signed:
        return static_cast<double>(i);
      case Type::Float:
        break;
    }
    return f;
  }
};

// One variant of an enumeration as met by a reader: its text, and whether it came as the key of a
// one-member object (then the member's value still has to be read as unit).
template <class Text>
struct VariantName {
  Text name;
  bool in_object = false;
};

}  // namespace zantel_lib::platform::json
