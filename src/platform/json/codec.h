// How each C++ type is written to and read from JSON: `Codec<T>` with
//   static void write(Writer&, const T&);
//   template <class R> static Result<T> read(R&);   // R is TextReader or ValueReader
// and, where reading into a value already made saves a copy or a move (texts, lists, optionals,
// records), `template <class R> static Result<void> read_into(R&, T&)`, which replaces what it held.
// This header holds the primary template and the codecs of the plain kinds: bool, integers, double,
// std::string, std::vector, std::optional, std::map with text keys and std::pair. Records and
// enumerations are in record.h. Stateless; any thread.
#pragma once

#include <concepts>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/error/error.h"
#include "platform/json/kind.h"
#include "platform/json/messages.h"
#include "platform/json/text_reader.h"
#include "platform/json/value_reader.h"
#include "platform/json/writer.h"

namespace zantel_lib::platform::json {

template <class T>
struct Codec;

// The pull interface both readers offer (see text_reader.h for the protocol).
template <class R>
concept Reader = requires(R r, std::string_view sv, std::string s, Error e) {
  { R::from_text } -> std::convertible_to<bool>;
  { r.peek() } -> std::same_as<Result<Kind>>;
  { r.read_null() } -> std::same_as<Result<void>>;
  { r.read_bool() } -> std::same_as<Result<bool>>;
  { r.read_number() } -> std::same_as<Result<Number>>;
  { r.read_string() } -> std::same_as<Result<std::string_view>>;
  { r.begin_object() } -> std::same_as<Result<void>>;
  { r.next_key(sv) } -> std::same_as<Result<std::optional<std::string_view>>>;
  { r.end_object() } -> std::same_as<Result<void>>;
  { r.begin_array() } -> std::same_as<Result<void>>;
  { r.next_element() } -> std::same_as<Result<bool>>;
  { r.end_array() } -> std::same_as<Result<void>>;
  { r.skip_value() } -> std::same_as<Result<void>>;
  { r.begin_variant() } -> std::same_as<Result<VariantName<std::string_view>>>;
  { r.end_variant(true) } -> std::same_as<Result<void>>;
  { r.finish() } -> std::same_as<Result<void>>;
  { r.mismatch(sv) } -> std::same_as<Error>;
  { r.error(s) } -> std::same_as<Error>;
  { r.in_field(sv, e) } -> std::same_as<Error>;
  { r.named(e) } -> std::same_as<Error>;
};

// Whether T's codec reads into a value already made.
template <class T, class R>
concept ReadsInPlace = requires(R& r, T& out) {
  Codec<T>::read_into(r, out);
};

// The next value read into `out`, replacing what it held: in place when T's codec reads into a value
// (a text copied once into its string, a list's elements read where it keeps them), else moved there.
// On an error `out` may be left part read.
template <class T, Reader R>
Result<void> read_value(R& r, T& out) {
  if constexpr (ReadsInPlace<T, R>) {
    return Codec<T>::read_into(r, out);
  } else {
    auto v = Codec<T>::read(r);
    if (!v) return fwd(v);
    out = std::move(*v);
    return {};
  }
}

// A new value read in place, for the codecs whose read_into does the work.
template <class T, Reader R>
Result<T> read_new(R& r) {
  T out{};
  if (auto read = Codec<T>::read_into(r, out); !read) return fwd(read);
  return out;
}

// Succeeds when the next value has kind `want` (the caller then reads it); any other value fails
// with the invalid-type error naming `expected`.
template <Reader R>
[[gnu::always_inline]] inline Result<void> expect_kind(R& r, Kind want, std::string_view expected) {
  auto kind = r.peek();
  if (!kind) return fwd(kind);
  if (*kind != want) return std::unexpected(r.mismatch(expected));
  return {};
}

template <>
struct Codec<bool> {
  static void write(Writer& w, bool v) { w.boolean(v); }
  template <Reader R>
  static Result<bool> read(R& r) {
    if (auto k = expect_kind(r, Kind::Bool, "a boolean"); !k) return fwd(k);
    return r.read_bool();
  }
};

namespace detail {
template <class I>
constexpr std::string_view integer_name() {
  constexpr bool s = std::is_signed_v<I>;
  switch (sizeof(I)) {
    case 1:
      return s ? "i8" : "u8";
    case 2:
      return s ? "i16" : "u16";
    case 4:
      return s ? "i32" : "u32";
    default:
      return s ? "i64" : "u64";
  }
}
}  // namespace detail

// Whole numbers: a JSON integer within the type's range. A fraction (1.0 included) or exponent form
// fails with the invalid-type error, an integer outside the range with the invalid-value error.
template <std::integral I>
requires(!std::same_as<I, bool> && !std::same_as<I, char>) struct Codec<I> {
  static constexpr std::string_view name = detail::integer_name<I>();

  static void write(Writer& w, I v) {
    if constexpr (std::is_signed_v<I>) {
      w.integer(v);
    } else {
      w.unsigned_integer(v);
    }
  }
  template <Reader R>
  static Result<I> read(R& r) {
    if (auto k = expect_kind(r, Kind::Number, name); !k) return fwd(k);
    auto n = r.read_number();
    if (!n) return fwd(n);
    switch (n->type) {
      case Number::Type::Unsigned:
        if (n->u <= static_cast<uint64_t>(std::numeric_limits<I>::max())) return static_cast<I>(n->u);
        break;
      case Number::Type::Signed:
        if (std::is_signed_v<I> && n->i >= static_cast<int64_t>(std::numeric_limits<I>::min())) {
          return static_cast<I>(n->i);
        }
        break;
      case Number::Type::Float:
        return std::unexpected(r.error(invalid_type(describe_number(*n), name)));
    }
    return std::unexpected(r.error(invalid_value(describe_number(*n), name)));
  }
};

// Floats: any JSON number; written by the float rules (non-finite as null).
template <>
struct Codec<double> {
  static void write(Writer& w, double v) { w.number(v); }
  template <Reader R>
  static Result<double> read(R& r) {
    if (auto k = expect_kind(r, Kind::Number, "f64"); !k) return fwd(k);
    auto n = r.read_number();
    if (!n) return fwd(n);
    return n->as_double();
  }
};

template <>
struct Codec<std::string> {
  static void write(Writer& w, std::string_view v) { w.string(v); }
  template <Reader R>
  static Result<std::string> read(R& r) {
    return read_new<std::string>(r);
  }
  template <Reader R>
  static Result<void> read_into(R& r, std::string& out) {
    if (auto k = expect_kind(r, Kind::String, "a string"); !k) return fwd(k);
    auto s = r.read_string();
    if (!s) return fwd(s);
    // Copied straight into room `out` has; a text that does not fit is made whole instead, as growing
    // `out` would first round its room up. Either costs less than assign's general case.
    if (s->size() <= out.capacity()) {
      out.resize_and_overwrite(s->size(), [&](char* to, std::size_t n) {
        std::memcpy(to, s->data(), n);
        return n;
      });
    } else {
      out = std::string(*s);
    }
    return {};
  }
};

// Views are only written: a record that holds them is output only.
template <>
struct Codec<std::string_view> {
  static void write(Writer& w, std::string_view v) { w.string(v); }
};

// A list's elements, each read by `each` (one value a call), with a list's errors.
template <Reader R, class Each>
Result<void> read_elements(R& r, Each&& each) {
  if (auto k = expect_kind(r, Kind::Array, "a sequence"); !k) return fwd(k);
  if (auto b = r.begin_array(); !b) return fwd(b);
  for (;;) {
    auto more = r.next_element();
    if (!more) return fwd(more);
    if (!*more) break;
    if (auto e = each(); !e) return e;
  }
  return r.end_array();
}

template <class T>
struct Codec<std::vector<T>> {
  static void write(Writer& w, const std::vector<T>& v) {
    w.begin_array();
    for (const auto& e : v) Codec<T>::write(w, e);
    w.end_array();
  }
  template <Reader R>
  static Result<std::vector<T>> read(R& r) {
    return read_new<std::vector<T>>(r);
  }
  template <Reader R>
  static Result<void> read_into(R& r, std::vector<T>& out) {
    out.clear();
    return read_elements(r, [&]() -> Result<void> {
      // Read where the list keeps it rather than moved there, when the element's codec can.
      if constexpr (ReadsInPlace<T, R>) {
        return Codec<T>::read_into(r, out.emplace_back());
      } else {
        auto e = Codec<T>::read(r);
        if (!e) return fwd(e);
        out.push_back(std::move(*e));
        return {};
      }
    });
  }
};

// Optional values: null (or, in a record, an absent key) is none.
template <class T>
struct Codec<std::optional<T>> {
  static void write(Writer& w, const std::optional<T>& v) {
    if (v) {
      Codec<T>::write(w, *v);
    } else {
      w.null();
    }
  }
  template <Reader R>
  static Result<std::optional<T>> read(R& r) {
    return read_new<std::optional<T>>(r);
  }
  template <Reader R>
  static Result<void> read_into(R& r, std::optional<T>& out) {
    auto kind = r.peek();
    if (kind && *kind == Kind::Null) {
      out.reset();
      return r.read_null();
    }
    return read_value(r, out.emplace());
  }
};

// Maps with text keys: a JSON object; a key given twice keeps the later value.
template <class T>
struct Codec<std::map<std::string, T>> {
  static void write(Writer& w, const std::map<std::string, T>& v) {
    w.begin_object();
    for (const auto& [k, e] : v) {
      w.key(k);
      Codec<T>::write(w, e);
    }
    w.end_object();
  }
  template <Reader R>
  static Result<std::map<std::string, T>> read(R& r) {
    if (auto k = expect_kind(r, Kind::Object, "a map"); !k) return fwd(k);
    if (auto b = r.begin_object(); !b) return fwd(b);
    std::map<std::string, T> out;
    for (;;) {
      auto key = r.next_key();
      if (!key) return fwd(key);
      if (!*key) break;
      std::string k(**key);
      auto e = Codec<T>::read(r);
      if (!e) return fwd(e);
      out.insert_or_assign(std::move(k), std::move(*e));
    }
    if (auto e = r.end_object(); !e) return fwd(e);
    return out;
  }
};

// Pairs: a JSON array of exactly two values.
template <class A, class B>
struct Codec<std::pair<A, B>> {
  static void write(Writer& w, const std::pair<A, B>& v) {
    w.begin_array();
    Codec<A>::write(w, v.first);
    Codec<B>::write(w, v.second);
    w.end_array();
  }
  template <Reader R>
  static Result<std::pair<A, B>> read(R& r) {
    static constexpr std::string_view expected = "a tuple of size 2";
    if (auto k = expect_kind(r, Kind::Array, expected); !k) return fwd(k);
    if (auto b = r.begin_array(); !b) return fwd(b);
    auto element = [&r]<class E>(std::size_t found) -> Result<E> {
      auto more = r.next_element();
      if (!more) return fwd(more);
      if (!*more) {
        if (auto e = r.end_array(); !e) return fwd(e);
        return std::unexpected(r.error(invalid_length(found, expected)));
      }
      return Codec<E>::read(r);
    };
    auto a = element.template operator()<A>(0);
    if (!a) return fwd(a);
    auto b = element.template operator()<B>(1);
    if (!b) return fwd(b);
    if (auto e = r.end_array(); !e) return fwd(e);
    return std::pair<A, B>(std::move(*a), std::move(*b));
  }
};

}  // namespace zantel_lib::platform::json
