/*
 * Turns asset rows into positions by converting them to the base currency, collecting names, dates
 * and rates in one lookup table, and handing rows and table to the builder. Any failing query ends
 * the load.
 */
#include "service/mcp/resources/load_positions.h"

#include "read_model/asset_queries.h"
#include "read_model/base_values.h"
#include "read_model/positions.h"
#include "read_model/snapshot_queries.h"

namespace zantel_lib::service::mcp::resources {

platform::Result<std::vector<model::LatestPosition>> load_positions(infra::db::Connection& connection,
                                                                    std::vector<model::AssetRow> assets) {
  // Conversion works in place on this function's own copy of the rows, and must precede
  // build_position, which reads them.
  if (auto converted = read_model::convert_to_base(connection, assets); !converted) return fwd(converted);
  read_model::PositionLookups lookups;
  auto institutions = read_model::list_institutions(connection);
  if (!institutions) return fwd(institutions);
  for (auto& inst : *institutions) lookups.institution_names.insert_or_assign(inst.id, std::move(inst.name));
  auto categories = read_model::list_categories(connection, std::nullopt);
  if (!categories) return fwd(categories);
  for (auto& cat : *categories)
    lookups.categories.insert_or_assign(
        cat.id, read_model::PositionCategory{std::move(cat.name), std::move(cat.institution_id)});

  for (auto& asset : assets) {
    // One pass over the history gives both the newest date and the XIRR; the rows are not kept.
    auto summary = read_model::summarize_valuations(connection, asset.id, asset.current_market_value);
    if (!summary) return fwd(summary);
    // An asset without a valuation gets no entry in either map. One with a date but no computable
    // XIRR gets an entry holding none.
    if (summary->newest_date) {
      lookups.latest_dates.insert_or_assign(std::string(asset.id), std::move(*summary->newest_date));
      lookups.xirr.insert_or_assign(std::string(asset.id), summary->xirr);
    }
  }
  return read_model::build_position(assets, lookups);
}

}  // namespace zantel_lib::service::mcp::resources
