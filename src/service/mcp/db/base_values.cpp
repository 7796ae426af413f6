/*
 * Fills the base-currency figures of asset rows. in_base takes a finished listing and hands it to
 * convert_to_base, which settles one rate for each asset through base_rate and writes it in with
 * set_base_values. The newest valuation's own rate is preferred over the stored exchange rates.
 */
#include "service/mcp/db/base_values.h"

#include "platform/text/number.h"
#include "service/mcp/db/asset_queries.h"
#include "service/mcp/db/exchange_rates.h"
#include "service/mcp/db/snapshot_queries.h"

namespace zantel_lib::service::mcp::db {

using platform::text::parse_double;

// Zero, negative, NaN or unreadable text in the newest valuation's rate falls through to the
// stored rates, and 1 is the last resort, which leaves the amounts unscaled.
double base_rate(infra::db::Connection& connection, const model::AssetRow& asset, std::string_view base,
                 const std::optional<model::SnapshotRow>& newest) {
  if (asset.currency == base) return 1;
  if (newest) {
    if (const auto rate = parse_double(newest->exchange_rate); rate && *rate > 0) return *rate;
  }
  // A failed look-up counts as no stored rate.
  if (auto row = get_exchange_rate(connection, asset.currency, base, std::nullopt); row && *row) {
    if (const auto rate = parse_double((*row)->rate)) return *rate;
  }
  return 1;
}

void set_base_values(model::AssetRow& asset, double rate) {
  asset.current_base_market_value = asset.current_market_value * rate;
  asset.adjusted_cost_basis_base = rate * asset.adjusted_cost_basis;
}

platform::Result<void> convert_to_base(infra::db::Connection& connection, std::span<model::AssetRow> assets) {
  const std::string base = get_base_currency(connection);
  // Rows are changed in place, so when a valuation query fails the earlier rows are already
  // converted.
  for (auto& asset : assets) {
    std::optional<model::SnapshotRow> newest;
    // Assets in the base currency skip the valuation query, as base_rate answers 1 for them
    // anyway.
    if (asset.currency != base) {
      auto rows = latest_snapshots(connection, asset.id, 1);
      if (!rows) return fwd(rows);
      if (!rows->empty()) newest = std::move(rows->back());
    }
    set_base_values(asset, base_rate(connection, asset, base, newest));
  }
  return {};
}

platform::Result<std::vector<model::AssetRow>> in_base(
    infra::db::Connection& connection, platform::Result<std::vector<model::AssetRow>> listed) {
  if (!listed) return listed;
  if (auto converted = convert_to_base(connection, *listed); !converted) return fwd(converted);
  return listed;
}

}  // namespace zantel_lib::service::mcp::db
