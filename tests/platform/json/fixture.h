// Small records and enumerations that exercise every field kind of the record mapping.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/record.h"

namespace zantel_lib::platform::json::fixture {

// A value-initialised Level is VeryHigh, the first enumerator, so a default Account already holds
// a level that can be written.
enum class Level { VeryHigh, High, Low };
enum class Side { Asset, Liability };

struct Account {
  int32_t sort_order = 0;
  std::string name;
  Level level{};
  std::optional<std::string> icon;
  std::vector<std::string> tags;
  double amount = 0;
  bool visible = true;
  friend bool operator==(const Account&, const Account&) = default;
};

// Nests one record in another through an optional; equality compares the accounts by value, and
// two absent ones are equal.
struct Owner {
  std::string id;
  std::optional<Account> account;
  Side side{};
  friend bool operator==(const Owner&, const Owner&) = default;
};

// Written like an MCP row: absent values leave their key out.
struct Row {
  std::string id;
  std::optional<double> value;
  std::optional<std::string> note;
};

struct Card {
  std::string name;
  std::optional<std::string> icon;  // left out when none
  std::optional<std::string> memo;  // null when none
};

}  // namespace zantel_lib::platform::json::fixture

namespace zantel_lib::platform::json {

// The two tables run in opposite directions, from value to text and from text to value. A new
// level needs an entry in both.
template <>
struct Enum<fixture::Level> {
  using E = fixture::Level;
  static constexpr std::string_view name = "Level";
  static constexpr std::array written{std::pair{E::VeryHigh, std::string_view("very_high")},
                                      std::pair{E::High, std::string_view("high")},
                                      std::pair{E::Low, std::string_view("low")}};
  // Takes more texts than are written: "fluid" reads as VeryHigh and comes back as "very_high",
  // and "fixed" reads as Low and comes back as "low".
  static constexpr std::array accepted{
      std::pair{std::string_view("fluid"), E::VeryHigh},
      std::pair{std::string_view("very_high"), E::VeryHigh}, std::pair{std::string_view("high"), E::High},
      std::pair{std::string_view("fixed"), E::Low}, std::pair{std::string_view("low"), E::Low}};
};

// Here both tables hold the same texts, so a side comes back exactly as it was read.
template <>
struct Enum<fixture::Side> {
  using E = fixture::Side;
  static constexpr std::string_view name = "Side";
  static constexpr std::array written{std::pair{E::Asset, std::string_view("asset")},
                                      std::pair{E::Liability, std::string_view("liability")}};
  static constexpr std::array accepted{std::pair{std::string_view("asset"), E::Asset},
                                       std::pair{std::string_view("liability"), E::Liability}};
};

template <>
struct Describe<fixture::Account> {
  using T = fixture::Account;
  static constexpr std::string_view name = "Account";
  // Each key is tied to its member by pointer. The default of `visible` is given as true, since a
  // bool's own zero value would be false; it agrees with the initialiser in the struct, as must
  // any change to it.
  static inline const auto fields =
      std::make_tuple(required("sort_order", &T::sort_order), required("name", &T::name),
                      required("level", &T::level), optional("icon", &T::icon), required("tags", &T::tags),
                      defaulted("amount", &T::amount), defaulted("visible", &T::visible, true));
};

template <>
struct Describe<fixture::Owner> {
  using T = fixture::Owner;
  static constexpr std::string_view name = "Owner";
  // An Owner without an account keeps the key and writes null.
  static constexpr Absent absent = Absent::Null;
  static inline const auto fields =
      std::make_tuple(required("id", &T::id), optional("account", &T::account), required("side", &T::side));
};

template <>
struct Describe<fixture::Row> {
  using T = fixture::Row;
  static constexpr std::string_view name = "Row";
  // Applies to the whole record, so neither `value` nor `note` needs a marking of its own.
  static constexpr Absent absent = Absent::Omit;
  static inline const auto fields =
      std::make_tuple(required("id", &T::id), optional("value", &T::value), optional("note", &T::note));
};

template <>
struct Describe<fixture::Card> {
  using T = fixture::Card;
  static constexpr std::string_view name = "Card";
  // Mixes both forms in one record: a Card with only a name has a null `memo` and no `icon` key.
  static inline const auto fields = std::make_tuple(
      required("name", &T::name), optional_omitted("icon", &T::icon), optional("memo", &T::memo));
};

}  // namespace zantel_lib::platform::json
