// The SQL of valuations: the dated valuations of one asset (asset_snapshots) and the older
// whole-portfolio snapshots with their lines (snapshots, snapshot_records). Rows never fall back: a
// stored value that cannot be read fails the call. Each function runs on the caller's connection and
// thread, inside the caller's transaction when one is open, and returns the engine's error itself.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "infra/db/sqlite.h"
#include "model/snapshot.h"

namespace zantel_lib::infra::repo::snapshot_repo {

using db::Connection;
using db::Result;
using platform::time::Date;
using platform::uuid::Uuid;

// Dated valuations. The upsert keeps the stored row's id and created_at when the asset already has a
// valuation on that date; the database sets both time stamps.
Result<void> upsert_asset_snapshot(Connection& connection, const model::AssetSnapshot& snapshot);
Result<std::optional<model::AssetSnapshot>> get_asset_snapshot_by_date(Connection& connection,
                                                                       const Uuid& asset_id,
                                                                       const Date& date);
Result<std::optional<model::AssetSnapshot>> get_asset_snapshot(Connection& connection, const Uuid& id);
// Newest date first.
Result<std::vector<model::AssetSnapshot>> get_asset_snapshots(Connection& connection, const Uuid& asset_id);
Result<std::optional<model::AssetSnapshot>> get_latest_asset_snapshot(Connection& connection,
                                                                      const Uuid& asset_id);
// In the engine's order. The visiting form hands each valuation over as it is read, so a long history is
// never held whole; a row that does not map ends the walk with its error.
Result<std::vector<model::AssetSnapshot>> get_all_asset_snapshots(Connection& connection);
Result<void> for_each_asset_snapshot(Connection& connection,
                                     const std::function<void(model::AssetSnapshot)>& visit);
// The same walk handing over each row of the eleven columns as stored (map_asset_snapshot_row maps one),
// for a caller that passes stored texts on as they are; a failed visit ends the walk with its error.
Result<void> for_each_asset_snapshot_row(Connection& connection,
                                         const std::function<Result<void>(const db::Row&)>& visit);
// How many valuations are stored, for a caller that sizes a list of them before reading it.
Result<std::int64_t> count_asset_snapshots(Connection& connection);
Result<void> delete_asset_snapshot(Connection& connection, const Uuid& id);
// Only the three columns an asset's cash flows and position need, in the order of the date texts (the
// table's (asset, date) index, so no sort): quantity and unit price read as floats through their texts (an
// unreadable one counts as 0); a date that does not parse fails. The visiting form hands each point over
// as it is read, without a list.
struct ValuationPoint {
  Date date;
  double quantity = 0;
  double unit_price = 0;
};
Result<std::vector<ValuationPoint>> get_asset_valuation_points(Connection& connection, const Uuid& asset_id);
Result<void> for_each_valuation_point(Connection& connection, const Uuid& asset_id,
                                      const std::function<void(const ValuationPoint&)>& visit);
// A row of the eleven asset_snapshots columns in the order of the SELECTs above.
Result<model::AssetSnapshot> map_asset_snapshot_row(const db::Row& row);

// Whole-portfolio snapshots. The snapshot and its lines are written all or nothing (a savepoint when the
// caller holds a transaction); each line keeps its own snapshot_id. unit_price is not stored.
Result<void> create_snapshot(Connection& connection, const model::Snapshot& snapshot,
                             const std::vector<model::SnapshotRecord>& records);
// The asset's lines with their snapshots, newest time stamp first.
Result<std::vector<std::pair<model::Snapshot, model::SnapshotRecord>>> get_snapshot_history(
    Connection& connection, const Uuid& asset_id);
// Deletes every dated valuation, portfolio line and portfolio snapshot; atomic only inside the caller's
// transaction.
Result<void> delete_all_snapshots(Connection& connection);

}  // namespace zantel_lib::infra::repo::snapshot_repo
