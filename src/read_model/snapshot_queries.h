// Read queries of the MCP data layer over an asset's dated valuations and the life events. Each borrows
// the caller's connection for the call; never writes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infra/db/sqlite.h"
#include "model/mcp_rows.h"
#include "platform/error/error.h"

namespace zantel_lib::read_model {

using infra::db::Connection;
using platform::Result;

// Bounds compared as text with the stored "%Y-%m-%d" dates, both inclusive; a limit above 0 keeps the
// earliest rows.
struct SnapshotFilter {
  std::optional<std::string> from_date;
  std::optional<std::string> to_date;
  std::optional<std::int64_t> limit;
};

// Oldest first.
Result<std::vector<model::SnapshotRow>> list_snapshots(Connection& connection, std::string_view asset_id,
                                                       const std::optional<SnapshotFilter>& filter);
// What an asset's valuations give its position: the newest valuation's date and the XIRR of the whole
// history against `current_value` (both none without valuations).
struct ValuationSummary {
  std::optional<std::string> newest_date;
  std::optional<double> xirr;
};
// The valuations of a window (dated `from_date` or later), handed to `visit` as the summary's walk reads
// them, oldest first: the date, the value at the valuation's own rate (amount × rate, 0 when the product
// is NULL or no number) and the row's place in the table (its rowid, the order it was first stored in).
struct ValuationWindow {
  std::string from_date;
  std::function<void(std::string_view date, double base_value, std::int64_t rowid)> visit;
};
// Reads the history's dates, quantities and prices oldest first in one pass, in place: memory stays flat
// however many valuations the asset has. With a window, its valuations go to its visitor on the way.
Result<ValuationSummary> summarize_valuations(Connection& connection, std::string_view asset_id,
                                              double current_value, const ValuationWindow* window = nullptr);
// The `count` newest valuations, oldest first (a negative count takes all).
Result<std::vector<model::SnapshotRow>> latest_snapshots(Connection& connection, std::string_view asset_id,
                                                         std::int64_t count);
// The rate text of the newest valuation of each asset whose currency is not `base`, handed to `found`
// with the asset's id (both valid during that call only), read in one query; an asset without valuations
// is not handed.
Result<void> newest_foreign_rates(
    Connection& connection, std::string_view base,
    const std::function<void(std::string_view id, std::string_view rate)>& found);
// Event date ascending.
Result<std::vector<model::LifeEventRow>> list_life_events(Connection& connection,
                                                          const std::optional<std::string>& from_date,
                                                          const std::optional<std::string>& to_date);

}  // namespace zantel_lib::read_model
