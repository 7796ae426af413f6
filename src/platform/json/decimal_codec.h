// JSON form of exact decimals: written as a string that keeps the scale ("1.50"), read from a string
// (plain, then scientific text) or a number (a 64-bit integer exactly, any other number through its
// shortest float text). Stateless; any thread.
#pragma once

#include <string>

#include "platform/decimal/decimal.h"
#include "platform/json/codec.h"

namespace zantel_lib::platform::json {

template <>
struct Codec<Decimal> {
  static constexpr std::string_view expected = "a Decimal type representing a fixed-point number";

  static void write(Writer& w, const Decimal& v) { w.string(v.to_inline_text().view()); }
  template <Reader R>
  static Result<Decimal> read(R& r) {
    auto kind = r.peek();
    if (!kind) return fwd(kind);
    if (*kind == Kind::String) {
      auto text = r.read_string();
      if (!text) return fwd(text);
      auto d = Decimal::from_json_string(*text);
      if (!d) return std::unexpected(r.error(invalid_value(describe_string(*text), expected)));
      return *d;
    }
    if (*kind != Kind::Number) return std::unexpected(r.mismatch(expected));
    auto n = r.read_number();
    if (!n) return fwd(n);
    switch (n->type) {
      case Number::Type::Unsigned:
        return Decimal::from_json_unsigned(n->u);
      case Number::Type::Signed:
        return Decimal::from_json_integer(n->i);
      case Number::Type::Float:
        break;
    }
    auto d = Decimal::from_double(n->f);
    if (!d) return std::unexpected(r.error(invalid_value(describe_number(*n), expected)));
    return *d;
  }
};

}  // namespace zantel_lib::platform::json
