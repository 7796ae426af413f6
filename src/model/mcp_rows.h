// Rows of the MCP data layer, one per table, keeping the column names as keys. Output only: written
// directly (declared order) or built as generic values (sorted keys); absent values leave their key
// out. Plain values; any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The attributes are a generic object; the rows live where generic values are built anyway.
#include <nlohmann/json.hpp>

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

// Keeps alive the storage that a row's text views point into, for as long as the row or any copy of it
// is held; the rows of one list share it. Rows compare by their values, never by where their texts live.
struct TextOwner {
  std::shared_ptr<const void> storage;

  friend bool operator==(const TextOwner&, const TextOwner&) { return true; }
};

// Without the realized and cumulative amounts. The tags carry the MCP spellings (to_mcp_text). The
// texts are views: into the storage `texts` holds for a row that was read, or into static text.
struct AssetRow {
  std::string_view id;
  std::string_view category_id;
  std::string_view name;
  std::string_view currency;
  double current_quantity = 0;
  double current_unit_price = 0;
  double current_market_value = 0;
  double current_base_market_value = 0;
  std::string_view status;
  std::string_view nature;
  std::string_view liquidity;
  std::string_view risk;
  std::vector<std::string> tags;
  std::optional<nlohmann::json> attributes;  // an object; written with its keys sorted
  double adjusted_cost_basis = 0;
  double adjusted_cost_basis_base = 0;
  std::optional<double> last_snapshot_value;
  std::optional<std::string_view> last_snapshot_time;
  std::optional<std::string_view> latest_snapshot_time;
  std::optional<std::string_view> created_at;
  TextOwner texts;

  friend bool operator==(const AssetRow&, const AssetRow&) = default;
};

// The decimals are the stored texts, every character kept. The texts are views, as in AssetRow.
struct SnapshotRow {
  std::string_view id;
  std::string_view asset_id;
  std::string_view snapshot_date;
  std::string_view quantity;
  std::string_view unit_price;
  std::string_view amount;
  std::string_view currency;
  std::string_view exchange_rate;
  std::optional<std::string_view> note;
  std::string_view created_at;
  std::string_view updated_at;
  TextOwner texts;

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
