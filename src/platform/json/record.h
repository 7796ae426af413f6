// The record mapping: a record type gets a `Describe<T>` (its name and fields in declared order), an
// enumeration an `Enum<E>` (written and accepted texts); from these the codecs read and write them,
// and the top-level functions turn whole values into and out of JSON. Plain functions over values;
// any thread.
//
//   template <> struct Describe<model::Institution> {
//     using T = model::Institution;
//     static constexpr std::string_view name = "Institution";  // "struct Institution" in errors
//     static constexpr Absent absent = Absent::Null;            // optional; Absent::Omit leaves keys out
//     static inline const auto fields = std::make_tuple(
//         required("id", &T::id), optional("icon", &T::icon), defaulted("sort_order", &T::sort_order, 0));
//   };
//   template <> struct Enum<model::AssetLiquidity> {
//     static constexpr std::string_view name = "AssetLiquidity";
//     static constexpr std::array written{std::pair{E::VeryHigh, std::string_view("very_high")}, ...};
//     static constexpr std::array accepted{std::pair{std::string_view("fluid"), E::VeryHigh}, ...};
//   };                                     // accepted: in the order the unknown-variant error lists
//
// Reading a record from an object: unknown keys are skipped (in text the skipped value must still be
// well-formed), a known key met twice in text fails with "duplicate field `k`", the first bad value
// ends the read with its error named after its field ("field `k`: ...", field_naming.h), then the first
// required field not met, in declared order, fails with "missing field `k`"; optional fields not met
// are none, defaulted ones take their default. From an array: the values in declared order; the array
// may end early only before defaulted fields.
#pragma once

#include <array>
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/json/codec.h"
#include "platform/json/decimal_codec.h"
#include "platform/json/generic.h"
#include "platform/json/time_codec.h"
#include "platform/json/to_text.h"
#include "platform/json/uuid_codec.h"

namespace zantel_lib::platform::json {

template <class T>
struct Describe;
template <class E>
struct Enum;

// How a record writes an optional field that holds none: as null, or by leaving the key out.
enum class Absent { Null, Omit };

// ---- fields ----

template <class T, class M>
struct RequiredField {
  static constexpr bool has_default = false;
  std::string_view key;
  M T::*member;

  template <Reader R>
  Result<void> read(R& r, T& obj) const {
    return read_value(r, obj.*member);
  }
  bool fill_absent(T&) const { return false; }
  void write(Writer& w, const T& obj, Absent) const {
    w.key(key);
    Codec<M>::write(w, obj.*member);
  }
};

template <class T, class X>
struct OptionalField {
  static constexpr bool has_default = false;
  std::string_view key;
  std::optional<X> T::*member;
  bool omit_when_none;

  template <Reader R>
  Result<void> read(R& r, T& obj) const {
    return read_value(r, obj.*member);
  }
  bool fill_absent(T& obj) const {
    obj.*member = std::nullopt;
    return true;
  }
  void write(Writer& w, const T& obj, Absent absent) const {
    const auto& v = obj.*member;
    if (!v && (omit_when_none || absent == Absent::Omit)) return;
    w.key(key);
    Codec<std::optional<X>>::write(w, v);
  }
};

// A fallback that owns memory (a map, a text) can only be M{}: it is made when needed rather than stored,
// so that the record's table stays constant data instead of being built at every program start.
template <class T, class M>
struct DefaultedField {
  static constexpr bool has_default = true;
  static constexpr bool stored = std::is_trivially_destructible_v<M>;
  struct NotStored {};
  std::string_view key;
  M T::*member;
  [[no_unique_address]] std::conditional_t<stored, M, NotStored> fallback;

  template <Reader R>
  Result<void> read(R& r, T& obj) const {
    return read_value(r, obj.*member);
  }
  bool fill_absent(T& obj) const {
    if constexpr (stored) {
      obj.*member = fallback;
    } else {
      obj.*member = M{};
    }
    return true;
  }
  void write(Writer& w, const T& obj, Absent) const {
    w.key(key);
    Codec<M>::write(w, obj.*member);
  }
};

// The key must be present.
template <class T, class M>
constexpr RequiredField<T, M> required(std::string_view key, M T::*member) {
  return {key, member};
}
// Absent or null gives none; none is written as the record's Absent says.
template <class T, class X>
constexpr OptionalField<T, X> optional(std::string_view key, std::optional<X> T::*member) {
  return {key, member, false};
}
// As optional(), but the key is always left out when the value is none.
template <class T, class X>
constexpr OptionalField<T, X> optional_omitted(std::string_view key, std::optional<X> T::*member) {
  return {key, member, true};
}
// An absent key gives `fallback` (value-initialised when not given; a given one is plain data, a
// number or a flag); null is not a default.
template <class T, class M, class D>
constexpr DefaultedField<T, M> defaulted(std::string_view key, M T::*member, D&& fallback) {
  static_assert(DefaultedField<T, M>::stored, "a given fallback is plain data");
  return {key, member, M(std::forward<D>(fallback))};
}
template <class T, class M>
constexpr DefaultedField<T, M> defaulted(std::string_view key, M T::*member) {
  return {key, member, {}};
}

template <class T>
concept Described = requires {
  Describe<T>::name;
  Describe<T>::fields;
};

template <class E>
concept Enumerated = requires {
  Enum<E>::name;
  Enum<E>::written;
  Enum<E>::accepted;
};

// How record T writes an optional field that holds none (Absent::Null unless its Describe says).
template <Described T>
constexpr Absent absent_of() {
  if constexpr (requires { Describe<T>::absent; }) {
    return Describe<T>::absent;
  } else {
    return Absent::Null;
  }
}

// ---- enumerations ----

// The written text of a variant.
template <Enumerated E>
constexpr std::string_view enum_text(E v) {
  for (const auto& [variant, text] : Enum<E>::written) {
    if (variant == v) return text;
  }
  return {};
}

// The variant of an accepted text (aliases included), compared byte for byte.
template <Enumerated E>
constexpr std::optional<E> enum_from_text(std::string_view text) {
  for (const auto& [accepted, variant] : Enum<E>::accepted) {
    if (accepted == text) return variant;
  }
  return std::nullopt;
}

template <Enumerated E>
struct Codec<E> {
  static constexpr auto accepted_texts = [] {
    std::array<std::string_view, Enum<E>::accepted.size()> texts{};
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = Enum<E>::accepted[i].first;
    return texts;
  }();

  static void write(Writer& w, E v) { w.string(enum_text(v)); }
  template <Reader R>
  static Result<E> read(R& r) {
    auto met = r.begin_variant();
    if (!met) return fwd(met);
    const auto variant = enum_from_text<E>(met->name);
    if (!variant) return std::unexpected(r.error(unknown_variant(met->name, accepted_texts)));
    if (auto end = r.end_variant(met->in_object); !end) return fwd(end);
    return *variant;
  }
};

// ---- records ----

template <Described T>
struct Codec<T> {
  using D = Describe<T>;
  static constexpr std::size_t field_count = std::tuple_size_v<std::remove_cvref_t<decltype(D::fields)>>;

  static void write(Writer& w, const T& v) {
    w.begin_object();
    write_members(w, v);
    w.end_object();
  }
  // The members without the braces, for records written inside another record's object.
  static void write_members(Writer& w, const T& v) {
    std::apply([&](const auto&... f) { (f.write(w, v, absent_of<T>()), ...); }, D::fields);
  }

  template <Reader R>
  static Result<T> read(R& r) {
    return read_new<T>(r);
  }
  // Every field is read or filled as absent, so whatever `out` held is replaced.
  template <Reader R>
  static Result<void> read_into(R& r, T& out) {
    auto kind = r.peek();
    if (!kind) return fwd(kind);
    if (*kind == Kind::Object) return read_object(r, out);
    if (*kind == Kind::Array) return read_array(r, out);
    return std::unexpected(r.mismatch(struct_expectation(D::name)));
  }

 private:
  static const std::array<std::string_view, field_count>& keys() {
    static const auto k = std::apply([](const auto&... f) { return std::array{f.key...}; }, D::fields);
    return k;
  }

  // Index of the field named `key`, looking first where the previous key left off (members usually
  // come in declared order); field_count when none.
  static std::size_t find(std::string_view key, std::size_t hint) {
    const auto& k = keys();
    for (std::size_t j = 0; j < field_count; ++j) {
      const std::size_t i = hint + j < field_count ? hint + j : hint + j - field_count;
      if (k[i] == key) return i;
    }
    return field_count;
  }

  template <class R>
  using ReadFn = Result<void> (*)(R&, T&);
  template <class R, std::size_t... I>
  static constexpr std::array<ReadFn<R>, field_count> make_readers(std::index_sequence<I...>) {
    return {+[](R& r, T& obj) { return std::get<I>(D::fields).read(r, obj); }...};
  }

  template <Reader R>
  static Result<void> read_object(R& r, T& out) {
    static constexpr auto readers = make_readers<R>(std::make_index_sequence<field_count>{});
    if (auto b = r.begin_object(); !b) return fwd(b);
    std::array<bool, field_count> seen{};
    std::size_t hint = 0;
    for (;;) {
      const std::string_view expected = hint < field_count ? keys()[hint] : std::string_view();
      auto key = r.next_key(expected);
      if (!key) return fwd(key);
      if (!*key) break;
      // The text reader gives the expected key's own view when it met it in place.
      const std::size_t i =
          hint < field_count && (*key)->data() == expected.data() ? hint : find(**key, hint);
      if (i == field_count) {
        if (auto s = r.skip_value(); !s) return fwd(s);
        continue;
      }
      if (R::from_text && seen[i]) return std::unexpected(r.named(r.error(duplicate_field(keys()[i]))));
      seen[i] = true;
      if (auto v = readers[i](r, out); !v)
        return std::unexpected(r.in_field(keys()[i], std::move(v.error())));
      hint = i + 1;
    }
    if (auto e = r.end_object(); !e) return fwd(e);
    std::size_t missing = field_count;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (void)((seen[I] || std::get<I>(D::fields).fill_absent(out) || (missing = I, false)) && ...);
    }
    (std::make_index_sequence<field_count>{});
    if (missing != field_count) return std::unexpected(r.named(r.error(missing_field(keys()[missing]))));
    return {};
  }

  template <Reader R>
  static Result<void> read_array(R& r, T& out) {
    if (auto b = r.begin_array(); !b) return fwd(b);
    std::optional<Error> failure;
    std::size_t found = 0;
    bool ended = false;
    auto step = [&]<std::size_t I>() -> bool {
      const auto& f = std::get<I>(D::fields);
      if (!ended) {
        auto more = r.next_element();
        if (!more) return failure = std::move(more.error()), false;
        if (*more) {
          auto v = f.read(r, out);
          if (!v) return failure = r.in_field(f.key, std::move(v.error())), false;
          ++found;
          return true;
        }
        ended = true;
      }
      if (f.has_default) return f.fill_absent(out);
      if (auto e = r.end_array(); !e) return failure = std::move(e.error()), false;
      failure = r.error(invalid_length(found, struct_length_expectation(D::name, field_count)));
      return false;
    };
    const bool ok = [&]<std::size_t... I>(std::index_sequence<I...>) {
      return (step.template operator()<I>() && ...);
    }
    (std::make_index_sequence<field_count>{});
    if (!ok) return std::unexpected(std::move(*failure));
    return r.end_array();
  }
};

// ---- whole values ----

// A whole document: syntax errors, duplicate keys, and " at line L column C" on every error.
template <class T>
Result<T> from_text(std::string_view text) {
  TextReader r(text);
  auto v = Codec<T>::read(r);
  if (!v) return v;
  if (auto f = r.finish(); !f) return fwd(f);
  return v;
}

// A parsed command-argument value: keys in ascending byte order, no positions.
template <class T>
Result<T> from_value(const nlohmann::json& value) {
  ValueReader r(value);
  return Codec<T>::read(r);
}

template <class T>
std::string to_text(const T& v) {
  Writer w(Style::Compact);
  Codec<T>::write(w, v);
  return std::move(w).take();
}

// Two-space indentation (the settings file).
template <class T>
std::string to_pretty(const T& v) {
  Writer w(Style::Pretty);
  Codec<T>::write(w, v);
  return std::move(w).take();
}

namespace detail {
// Parses text this writer produced into `out`.
void parse_written(std::string_view text, nlohmann::json& out);
}  // namespace detail

// The generic value of `v` (object keys then in ascending byte order). Callers include
// <nlohmann/json.hpp>.
template <class T, class Json = nlohmann::json>
Json to_value(const T& v) {
  Json out;
  detail::parse_written(to_text(v), out);
  return out;
}

}  // namespace zantel_lib::platform::json
