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

namespace zantel_lib::service::mcp::db {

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
// What an asset's valuations give its position: the newest row and the XIRR of the whole history
// against `current_value` (both none without valuations).
struct ValuationSummary {
  std::optional<model::SnapshotRow> newest;
  std::optional<double> xirr;
};
// Reads the history oldest first in one pass and keeps only that: memory stays flat however many
// valuations the asset has.
Result<ValuationSummary> summarize_valuations(Connection& connection, std::string_view asset_id,
                                              double current_value);
// The `count` newest valuations, oldest first (a negative count takes all).
Result<std::vector<model::SnapshotRow>> latest_snapshots(Connection& connection, std::string_view asset_id,
                                                         std::int64_t count);
// One valuation of the overview's sparkline window, converted with its own rate.
struct SparklineRow {
  std::string asset_id;
  std::string snapshot_date;
  double base_value = 0;   // 0 when the product is NULL or no number
  bool liability = false;  // sums_as_liability() of the stored nature
};
// The valuations dated `from_date` or later, oldest first, handed to `visit` one at a time as read.
Result<void> for_each_sparkline_row(Connection& connection, std::string_view from_date,
                                    const std::function<void(SparklineRow&&)>& visit);
// Event date ascending.
Result<std::vector<model::LifeEventRow>> list_life_events(Connection& connection,
                                                          const std::optional<std::string>& from_date,
                                                          const std::optional<std::string>& to_date);

}  // namespace zantel_lib::service::mcp::db
