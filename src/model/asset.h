// Level 3 of the account hierarchy: one account, holding or liability in one currency, with its
// current position. Its JSON form (asset commands, backup document) is in asset_json.h.
// Plain value; any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/enums.h"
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
