// Level 3 of the account hierarchy: one account, holding or liability in one currency, with its
// current position and the JSON form used by the asset commands and the backup document.
// Plain value; any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/enums.h"
#include "platform/json/record.h"
#include "platform/uuid/uuid.h"

namespace zantel_lib::model {

// The five *_base values are never stored: storage reads them as 0 and the listing commands fill
// them in the base currency before the asset is shown.
struct Asset {
  platform::uuid::Uuid id;
  platform::uuid::Uuid category_id;
  std::string name;
  std::string currency;
  double current_quantity = 0;
  double current_unit_price = 0;
  double current_market_value = 0;
  double current_base_market_value = 0;
  AssetStatus status{};
  AssetNature nature{};
  AssetLiquidity liquidity{};
  AssetRisk risk{};
  std::vector<std::string> tags;
  std::optional<std::string> attributes;  // text of a JSON object, carried unread
  double adjusted_cost_basis = 0;
  double adjusted_cost_basis_base = 0;
  double realized_pnl = 0;
  double realized_pnl_base = 0;
  double cumulative_invested = 0;
  double cumulative_invested_base = 0;
  double cumulative_withdrawn = 0;
  double cumulative_withdrawn_base = 0;
  std::optional<double> last_snapshot_value;
  std::optional<std::string> last_snapshot_time;
  std::optional<std::string> latest_snapshot_time;
  std::optional<std::string> created_at;  // set by the database, never parsed

  friend bool operator==(const Asset&, const Asset&) = default;
};

}  // namespace zantel_lib::model

namespace zantel_lib::platform::json {

// The optional fields after `tags` are defaulted to none, so the array form may stop after `tags`.
template <>
struct Describe<model::Asset> {
  using T = model::Asset;
  static constexpr std::string_view name = "Asset";
  static constexpr Absent absent = Absent::Null;
  static inline const auto fields = std::make_tuple(
      required("id", &T::id), required("category_id", &T::category_id), required("name", &T::name),
      required("currency", &T::currency), required("current_quantity", &T::current_quantity),
      required("current_unit_price", &T::current_unit_price),
      required("current_market_value", &T::current_market_value),
      defaulted("current_base_market_value", &T::current_base_market_value, 0.0),
      required("status", &T::status), required("nature", &T::nature), required("liquidity", &T::liquidity),
      required("risk", &T::risk), required("tags", &T::tags), defaulted("attributes", &T::attributes),
      defaulted("adjusted_cost_basis", &T::adjusted_cost_basis, 0.0),
      defaulted("adjusted_cost_basis_base", &T::adjusted_cost_basis_base, 0.0),
      defaulted("realized_pnl", &T::realized_pnl, 0.0),
      defaulted("realized_pnl_base", &T::realized_pnl_base, 0.0),
      defaulted("cumulative_invested", &T::cumulative_invested, 0.0),
      defaulted("cumulative_invested_base", &T::cumulative_invested_base, 0.0),
      defaulted("cumulative_withdrawn", &T::cumulative_withdrawn, 0.0),
      defaulted("cumulative_withdrawn_base", &T::cumulative_withdrawn_base, 0.0),
      defaulted("last_snapshot_value", &T::last_snapshot_value),
      defaulted("last_snapshot_time", &T::last_snapshot_time),
      defaulted("latest_snapshot_time", &T::latest_snapshot_time), defaulted("created_at", &T::created_at));
};

}  // namespace zantel_lib::platform::json
