/*
 * Carries nlohmann values through the same Writer and readers that the typed records use. Reading
 * from text builds the tree by recursion, one call of read per value, and the first failure at any
 * depth ends the whole read. A value that is parsed already is taken from its reader instead.
 * parse_written serves to_value in record.h, turning freshly written text back into a tree.
 */
#include "platform/json/generic.h"

#include <nlohmann/json.hpp>

#include "platform/json/record.h"

namespace zantel_lib::platform::json {

void Codec<nlohmann::json>::write(Writer& w, const nlohmann::json& v) {
  w.generic(v);
}

// Recursion is bounded by the reader's nesting limit.
Result<nlohmann::json> Codec<nlohmann::json>::read(TextReader& r) {
  auto kind = r.peek();
  if (!kind) return fwd(kind);
  switch (*kind) {
    case Kind::Null: {
      if (auto n = r.read_null(); !n) return fwd(n);
      return nlohmann::json(nullptr);
    }
    case Kind::Bool: {
      auto b = r.read_bool();
      if (!b) return fwd(b);
      return nlohmann::json(*b);
    }
    case Kind::Number: {
      auto n = r.read_number();
      if (!n) return fwd(n);
      switch (n->type) {
        case Number::Type::Unsigned:
          // Integers stay integers: 18446744073709551615 passed on as a double would round to
          // 18446744073709551616.
          return nlohmann::json(n->u);
        case Number::Type::Signed:
          return nlohmann::json(n->i);
        case Number::Type::Float:
          break;
      }
      return nlohmann::json(n->f);
    }
    case Kind::String: {
      auto s = r.read_string();
      if (!s) return fwd(s);
      return nlohmann::json(std::string(*s));
    }
    case Kind::Array: {
      if (auto b = r.begin_array(); !b) return fwd(b);
      auto out = nlohmann::json::array();
      for (;;) {
        auto more = r.next_element();
        if (!more) return fwd(more);
        if (!*more) break;
        auto e = read(r);
        if (!e) return e;
        out.push_back(std::move(*e));
      }
      if (auto e = r.end_array(); !e) return fwd(e);
      return out;
    }
    case Kind::Object:
      break;
  }
  if (auto b = r.begin_object(); !b) return fwd(b);
  auto out = nlohmann::json::object();
  for (;;) {
    auto key = r.next_key();
    if (!key) return fwd(key);
    if (!*key) break;
    // Copied before the member's value is read, since a view from the reader may lie in its
    // scratch buffer, which a later escaped string overwrites.
    std::string k(**key);
    auto e = read(r);
    if (!e) return e;
    out[std::move(k)] = std::move(*e);
  }
  if (auto e = r.end_object(); !e) return fwd(e);
  return out;
}

Result<nlohmann::json> Codec<nlohmann::json>::read(ValueReader& r) {
  return r.take();
}

void detail::parse_written(std::string_view text, nlohmann::json& out) {
  auto v = from_text<nlohmann::json>(text);
  // There is no error to return, so text that does not parse leaves null in `out`.
  out = v ? std::move(*v) : nlohmann::json();
}

}  // namespace zantel_lib::platform::json
