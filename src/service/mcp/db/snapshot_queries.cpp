/*
 * Reads an asset's valuations, the sparkline rows and the life events. Listings build their SQL
 * from the optional bounds and return whole vectors, while summarize_valuations and
 * for_each_sparkline_row handle one row at a time. Results come oldest first, and the summary
 * depends on that order to find the newest row.
 */
#include "service/mcp/db/snapshot_queries.h"

#include <fmt/format.h>

#include <algorithm>

#include "service/mcp/db/positions.h"
#include "service/mcp/db/query.h"
#include "service/mcp/db/row_mapping.h"

namespace zantel_lib::service::mcp::db {
namespace {

constexpr std::string_view kHistory = "SELECT * FROM asset_snapshots WHERE asset_id = ?1";
constexpr std::string_view kOldestFirst = " ORDER BY snapshot_date ASC";
// Sorting newest first makes LIMIT keep the newest rows; latest_snapshots then turns them round.
// SQLite reads a negative limit as no limit.
constexpr std::string_view kLatestSnapshots =
    "SELECT * FROM asset_snapshots\n"
    "             WHERE asset_id = ?1\n"
    "             ORDER BY snapshot_date DESC\n"
    "             LIMIT ?2";
constexpr std::string_view kSparklineRows =
    "SELECT s.asset_id, s.snapshot_date,\n"
    "       CAST(s.amount AS REAL) * CAST(s.exchange_rate AS REAL) AS base_value,\n"
    "       a.nature\n"
    "       FROM asset_snapshots s\n"
    "       JOIN assets a ON s.asset_id = a.id\n"
    "       WHERE s.snapshot_date >= ?1\n"
    "       ORDER BY s.snapshot_date ASC";

// Reads by position in the column order of kSparklineRows. An unreadable id, date or nature fails
// the row, but an unreadable value becomes 0, so one bad amount does not stop the whole sparkline.
Result<SparklineRow> map_sparkline_row(const Row& row) {
  auto asset_id = row.get_text(0);
  if (!asset_id) return fwd(asset_id);
  auto date = row.get_text(1);
  if (!date) return fwd(date);
  auto nature = row.get_text(3);
  if (!nature) return fwd(nature);
  const auto value = row.get_double(2);
  return SparklineRow{std::move(*asset_id), std::move(*date), value ? *value : 0.0,
                      sums_as_liability(*nature)};
}

}  // namespace

Result<std::vector<model::SnapshotRow>> list_snapshots(Connection& connection, std::string_view asset_id,
                                                       const std::optional<SnapshotFilter>& filter) {
  // The asset id is already in the parameter list, matching ?1 in kHistory, before any bound is
  // added.
  SqlBuilder q{std::string(kHistory), {std::string(asset_id)}};
  if (filter && filter->from_date) q.add(" AND snapshot_date >= ?{}", *filter->from_date);
  if (filter && filter->to_date) q.add(" AND snapshot_date <= ?{}", *filter->to_date);
  // SQL wants the ordering after all conditions and before LIMIT, so this append has to stay
  // between them.
  q.sql += kOldestFirst;
  // An integer, so writing it into the text cannot change the statement's shape.
  if (filter && filter->limit && *filter->limit > 0) q.sql += fmt::format(" LIMIT {}", *filter->limit);
  return collect_rows(connection, q.sql, q.params, SnapshotRows());
}

Result<ValuationSummary> summarize_valuations(Connection& connection, std::string_view asset_id,
                                              double current_value) {
  // The text list_snapshots runs without a filter, so both share one cached statement.
  static const std::string history = std::string(kHistory) + std::string(kOldestFirst);
  auto stmt = prepare_with_texts(connection, history, {std::string(asset_id)});
  if (!stmt) return fwd(stmt);
  ValuationSummary out;
  CashFlowWalk walk;
  auto done = for_each_row(*stmt, SnapshotRows(), [&](model::SnapshotRow&& row) {
    // The walk has to see the row before the next line moves it away.
    walk.add(row);
    // Overwritten by each row, so the last one read, the newest, remains.
    out.newest = std::move(row);
  });
  if (!done) return fwd(done);
  // Without valuations no return is computed and both fields stay empty. The walk is given up to
  // xirr_of and must not be used afterwards.
  if (out.newest) out.xirr = xirr_of(std::move(walk), current_value);
  return out;
}

Result<std::vector<model::SnapshotRow>> latest_snapshots(Connection& connection, std::string_view asset_id,
                                                         std::int64_t count) {
  auto rows = connection.query_rows(kLatestSnapshots, {asset_id, count}, SnapshotRows());
  // For valuations of January, February and March and a count of 2, the query yields March,
  // February and the caller gets February, March. The newest is thus at the back, where
  // convert_to_base takes it.
  if (rows) std::reverse(rows->begin(), rows->end());
  return rows;
}

Result<void> for_each_sparkline_row(Connection& connection, std::string_view from_date,
                                    const std::function<void(SparklineRow&&)>& visit) {
  auto stmt = connection.prepare(kSparklineRows);
  if (!stmt) return fwd(stmt);
  if (auto bound = stmt->bind(1, from_date); !bound) return fwd(bound);
  return for_each_row(*stmt, map_sparkline_row, visit);
}

Result<std::vector<model::LifeEventRow>> list_life_events(Connection& connection,
                                                          const std::optional<std::string>& from_date,
                                                          const std::optional<std::string>& to_date) {
  // Both bounds are optional, so 1=1 gives either of them a condition to follow.
  SqlBuilder q{"SELECT * FROM life_events WHERE 1=1", {}};
  if (from_date) q.add(" AND event_date >= ?{}", *from_date);
  if (to_date) q.add(" AND event_date <= ?{}", *to_date);
  q.sql += " ORDER BY event_date ASC";
  return collect_rows(connection, q.sql, q.params, LifeEventRows());
}

}  // namespace zantel_lib::service::mcp::db
