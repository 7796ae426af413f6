// The JSON form of the asset record: the descriptors by which the
// record codecs read and write them. Included only by the files that read or write JSON.
#pragma once

#include "model/asset.h"
#include "model/enums_json.h"
#include "platform/json/record.h"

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
