// Read queries of the MCP data layer over an asset's dated valuations and the life events. Each borrows
// the caller's connection for the call; never writes.
#pragma once

#include <cstdint>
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
// Event date ascending.
Result<std::vector<model::LifeEventRow>> list_life_events(Connection& connection,
                                                          const std::optional<std::string>& from_date,
                                                          const std::optional<std::string>& to_date);

}  // namespace zantel_lib::service::mcp::db
