#include "service/mcp/db/snapshot_queries.h"

#include <fmt/format.h>

#include <algorithm>

#include "service/mcp/db/query.h"
#include "service/mcp/db/row_mapping.h"

namespace zantel_lib::service::mcp::db {
namespace {

constexpr std::string_view kLatestSnapshots =
    "SELECT * FROM asset_snapshots\n"
    "             WHERE asset_id = ?1\n"
    "             ORDER BY snapshot_date DESC\n"
    "             LIMIT ?2";

}  // namespace

Result<std::vector<model::SnapshotRow>> list_snapshots(Connection& connection, std::string_view asset_id,
                                                       const std::optional<SnapshotFilter>& filter) {
  SqlBuilder q{"SELECT * FROM asset_snapshots WHERE asset_id = ?1", {std::string(asset_id)}};
  if (filter && filter->from_date) q.add(" AND snapshot_date >= ?{}", *filter->from_date);
  if (filter && filter->to_date) q.add(" AND snapshot_date <= ?{}", *filter->to_date);
  q.sql += " ORDER BY snapshot_date ASC";
  // An integer, so writing it into the text cannot change the statement's shape.
  if (filter && filter->limit && *filter->limit > 0) q.sql += fmt::format(" LIMIT {}", *filter->limit);
  return collect_rows(connection, q.sql, q.params, SnapshotRows());
}

Result<std::vector<model::SnapshotRow>> latest_snapshots(Connection& connection, std::string_view asset_id,
                                                         std::int64_t count) {
  auto rows = connection.query_rows(kLatestSnapshots, {asset_id, count}, SnapshotRows());
  if (rows) std::reverse(rows->begin(), rows->end());
  return rows;
}

Result<std::vector<model::LifeEventRow>> list_life_events(Connection& connection,
                                                          const std::optional<std::string>& from_date,
                                                          const std::optional<std::string>& to_date) {
  SqlBuilder q{"SELECT * FROM life_events WHERE 1=1", {}};
  if (from_date) q.add(" AND event_date >= ?{}", *from_date);
  if (to_date) q.add(" AND event_date <= ?{}", *to_date);
  q.sql += " ORDER BY event_date ASC";
  return collect_rows(connection, q.sql, q.params, LifeEventRows());
}

}  // namespace zantel_lib::service::mcp::db
