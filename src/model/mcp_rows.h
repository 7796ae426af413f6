// Rows of the MCP data layer, one per table, keeping the column names as keys. Output only: written
// directly (declared order) or built as generic values (sorted keys); absent values leave their key
// out. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The attributes are a generic object; the rows live where generic values are built anyway.
#include <nlohmann/json.hpp>

#include "platform/json/record.h"

namespace zantel_lib::model {

struct InstitutionRow {
  std::string id;
  std::string name;
  std::string institution_type;  // the stored type text
  std::optional<std::string> icon;
  int64_t sort_order = 0;
  bool is_visible = true;

  friend bool operator==(const InstitutionRow&, const InstitutionRow&) = default;
};

struct CategoryRow {
  std::string id;
  std::string institution_id;
  std::string name;
  int64_t sort_order = 0;

  friend bool operator==(const CategoryRow&, const CategoryRow&) = default;
};

// Without the realized and cumulative amounts. The tags carry the MCP spellings (to_mcp_text).
struct AssetRow {
  std::string id;
  std::string category_id;
  std::string name;
  std::string currency;
  double current_quantity = 0;
  double current_unit_price = 0;
  double current_market_value = 0;
  double current_base_market_value = 0;
  std::string status;
  std::string nature;
  std::string liquidity;
  std::string risk;
  std::vector<std::string> tags;
  std::optional<nlohmann::json> attributes;  // an object; written with its keys sorted
  double adjusted_cost_basis = 0;
  double adjusted_cost_basis_base = 0;
  std::optional<double> last_snapshot_value;
  std::optional<std::string> last_snapshot_time;
  std::optional<std::string> latest_snapshot_time;
  std::optional<std::string> created_at;

  friend bool operator==(const AssetRow&, const AssetRow&) = default;
};

// The decimals are the stored texts, every character kept.
struct SnapshotRow {
  std::string id;
  std::string asset_id;
  std::string snapshot_date;
  std::string quantity;
  std::string unit_price;
  std::string amount;
  std::string currency;
  std::string exchange_rate;
  std::optional<std::string> note;
  std::string created_at;
  std::string updated_at;

  friend bool operator==(const SnapshotRow&, const SnapshotRow&) = default;
};

struct LifeEventRow {
  std::string id;
  std::string event_date;
  std::string title;
  std::optional<std::string> description;
  std::string created_at;
  std::string updated_at;

  friend bool operator==(const LifeEventRow&, const LifeEventRow&) = default;
};

// Only ever built as a generic value (the MCP export).
struct ExchangeRateRow {
  std::string currency_code;
  std::string date;
  std::string rate;

  friend bool operator==(const ExchangeRateRow&, const ExchangeRateRow&) = default;
};

}  // namespace zantel_lib::model

namespace zantel_lib::platform::json {

template <>
struct Describe<model::InstitutionRow> {
  using T = model::InstitutionRow;
  static constexpr std::string_view name = "InstitutionRow";
  static constexpr Absent absent = Absent::Omit;
  static inline const auto fields =
      std::make_tuple(required("id", &T::id), required("name", &T::name),
                      required("institution_type", &T::institution_type), optional("icon", &T::icon),
                      required("sort_order", &T::sort_order), required("is_visible", &T::is_visible));
};

template <>
struct Describe<model::CategoryRow> {
  using T = model::CategoryRow;
  static constexpr std::string_view name = "CategoryRow";
  static constexpr Absent absent = Absent::Omit;
  static inline const auto fields =
      std::make_tuple(required("id", &T::id), required("institution_id", &T::institution_id),
                      required("name", &T::name), required("sort_order", &T::sort_order));
};

template <>
struct Describe<model::AssetRow> {
  using T = model::AssetRow;
  static constexpr std::string_view name = "AssetRow";
  static constexpr Absent absent = Absent::Omit;
  static inline const auto fields = std::make_tuple(
      required("id", &T::id), required("category_id", &T::category_id), required("name", &T::name),
      required("currency", &T::currency), required("current_quantity", &T::current_quantity),
      required("current_unit_price", &T::current_unit_price),
      required("current_market_value", &T::current_market_value),
      required("current_base_market_value", &T::current_base_market_value), required("status", &T::status),
      required("nature", &T::nature), required("liquidity", &T::liquidity), required("risk", &T::risk),
      required("tags", &T::tags), optional("attributes", &T::attributes),
      required("adjusted_cost_basis", &T::adjusted_cost_basis),
      required("adjusted_cost_basis_base", &T::adjusted_cost_basis_base),
      optional("last_snapshot_value", &T::last_snapshot_value),
      optional("last_snapshot_time", &T::last_snapshot_time),
      optional("latest_snapshot_time", &T::latest_snapshot_time), optional("created_at", &T::created_at));
};

template <>
struct Describe<model::SnapshotRow> {
  using T = model::SnapshotRow;
  static constexpr std::string_view name = "SnapshotRow";
  static constexpr Absent absent = Absent::Omit;
  static inline const auto fields =
      std::make_tuple(required("id", &T::id), required("asset_id", &T::asset_id),
                      required("snapshot_date", &T::snapshot_date), required("quantity", &T::quantity),
                      required("unit_price", &T::unit_price), required("amount", &T::amount),
                      required("currency", &T::currency), required("exchange_rate", &T::exchange_rate),
                      optional("note", &T::note), required("created_at", &T::created_at),
                      required("updated_at", &T::updated_at));
};

template <>
struct Describe<model::LifeEventRow> {
  using T = model::LifeEventRow;
  static constexpr std::string_view name = "LifeEventRow";
  static constexpr Absent absent = Absent::Omit;
  static inline const auto fields =
      std::make_tuple(required("id", &T::id), required("event_date", &T::event_date),
                      required("title", &T::title), optional("description", &T::description),
                      required("created_at", &T::created_at), required("updated_at", &T::updated_at));
};

template <>
struct Describe<model::ExchangeRateRow> {
  using T = model::ExchangeRateRow;
  static constexpr std::string_view name = "ExchangeRateRow";
  static constexpr Absent absent = Absent::Omit;
  static inline const auto fields = std::make_tuple(required("currency_code", &T::currency_code),
                                                    required("date", &T::date), required("rate", &T::rate));
};

}  // namespace zantel_lib::platform::json
