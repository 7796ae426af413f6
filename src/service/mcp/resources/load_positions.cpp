#include "service/mcp/resources/load_positions.h"

#include "service/mcp/db/asset_queries.h"
#include "service/mcp/db/base_values.h"
#include "service/mcp/db/positions.h"
#include "service/mcp/db/snapshot_queries.h"

namespace zantel_lib::service::mcp::resources {

platform::Result<std::vector<model::LatestPosition>> load_positions(infra::db::Connection& connection,
                                                                    std::vector<model::AssetRow> assets) {
  const std::string base = db::get_base_currency(connection);
  db::PositionLookups lookups;
  auto institutions = db::list_institutions(connection);
  if (!institutions) return fwd(institutions);
  for (auto& inst : *institutions) lookups.institution_names.insert_or_assign(inst.id, std::move(inst.name));
  auto categories = db::list_categories(connection, std::nullopt);
  if (!categories) return fwd(categories);
  for (auto& cat : *categories)
    lookups.categories.insert_or_assign(
        cat.id, db::PositionCategory{std::move(cat.name), std::move(cat.institution_id)});

  for (auto& asset : assets) {
    // One pass over the history gives both the latest valuation and the XIRR; the rows are not kept.
    auto summary = db::summarize_valuations(connection, asset.id, asset.current_market_value);
    if (!summary) return fwd(summary);
    db::set_base_values(asset, db::base_rate(connection, asset, base, summary->newest));
    auto& latest = lookups.latest_snapshots.try_emplace(std::string(asset.id)).first->second;
    latest.clear();
    if (summary->newest) {
      latest.push_back(std::move(*summary->newest));
      lookups.xirr.insert_or_assign(std::string(asset.id), summary->xirr);
    }
  }
  return db::build_position(assets, lookups);
}

}  // namespace zantel_lib::service::mcp::resources
