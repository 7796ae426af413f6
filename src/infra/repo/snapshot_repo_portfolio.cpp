// Whole-portfolio snapshots and their per-asset lines, and the deletion of every stored valuation.
#include "infra/db/transaction.h"
#include "infra/repo/column_reader.h"
#include "infra/repo/repo_support.h"
#include "infra/repo/snapshot_repo.h"

namespace zantel_lib::infra::repo::snapshot_repo {

namespace {

using platform::Decimal;
using platform::time::Timestamp;

constexpr std::string_view kInsertSnapshot =
    "INSERT INTO snapshots (id, timestamp, note) VALUES (?1, ?2, ?3)";
constexpr std::string_view kInsertRecord =
    "INSERT INTO snapshot_records (snapshot_id, asset_id, original_amount, currency_code, exchange_rate, "
    "base_amount) VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
// The inner join gives one row per line of the asset, so a snapshot without a line for it does not
// appear, and one with two lines for it appears twice, each time with its own record. The column
// positions, 0 to 7, are those map_history_row reads by number.
constexpr std::string_view kHistory =
    "SELECT s.id, s.timestamp, s.note, sr.asset_id, sr.original_amount, sr.currency_code, sr.exchange_rate, "
    "sr.base_amount \n"
    "             FROM snapshots s \n"
    "             JOIN snapshot_records sr ON s.id = sr.snapshot_id \n"
    "             WHERE sr.asset_id = ?1\n"
    "             ORDER BY s.timestamp DESC";
// The lines go before the snapshots they name through snapshot_id, so a stop between the
// statements leaves snapshots without lines, not lines without their snapshot.
constexpr std::string_view kDeleteAll[] = {"DELETE FROM asset_snapshots", "DELETE FROM snapshot_records",
                                           "DELETE FROM snapshots"};

// The required texts are all fetched before the first parse. No step returns early: the reader is
// asked for the outcome once, in finish, which yields either the pair or an error.
Result<std::pair<model::Snapshot, model::SnapshotRecord>> map_history_row(const db::Row& row) {
  ColumnReader columns(row);
  const std::string id = columns.text(0), timestamp = columns.text(1), asset_id = columns.text(3),
                    original_amount = columns.text(4);
  model::SnapshotRecord record;
  record.currency = columns.text(5);
  const std::string exchange_rate = columns.text(6), base_amount = columns.text(7);

  model::Snapshot snapshot;
  snapshot.id = columns.take(or_invalid_query(Uuid::parse(id)));
  snapshot.timestamp = columns.take(or_invalid_query(Timestamp::parse_rfc3339_strict(timestamp)));
  snapshot.note = columns.optional_text(2);
  // The query selects no sr.snapshot_id; the join condition makes it equal to s.id, so the parsed
  // id serves both objects.
  record.snapshot_id = snapshot.id;
  record.asset_id = columns.take(or_invalid_query(Uuid::parse(asset_id)));
  record.original_amount = columns.take(or_invalid_query(Decimal::parse(original_amount)));
  record.exchange_rate = columns.take(or_invalid_query(Decimal::parse(exchange_rate)));
  record.base_amount = columns.take(or_invalid_query(Decimal::parse(base_amount)));
  return columns.finish(std::pair(std::move(snapshot), std::move(record)));
}

}  // namespace

Result<void> create_snapshot(Connection& connection, const model::Snapshot& snapshot,
                             const std::vector<model::SnapshotRecord>& records) {
  // All or nothing: a failing line must not leave a snapshot with only some of its lines.
  auto scope = db::Transaction::begin(connection);
  if (!scope) return fwd(scope);
  auto stored = execute(connection, kInsertSnapshot,
                        {snapshot.id.to_string(), snapshot.timestamp.to_rfc3339_utc_offset(), snapshot.note});
  if (!stored) return stored;
  // With no records the snapshot row is stored alone. Each line is written under its own
  // r.snapshot_id, which is not compared with snapshot.id, so the caller must have set them equal
  // for the history join to find the line.
  for (const model::SnapshotRecord& r : records) {
    auto line = execute(connection, kInsertRecord,
                        {r.snapshot_id.to_string(), r.asset_id.to_string(), r.original_amount.to_string(),
                         r.currency, r.exchange_rate.to_string(), r.base_amount.to_string()});
    if (!line) return line;
  }
  return scope->commit();
}

Result<std::vector<std::pair<model::Snapshot, model::SnapshotRecord>>> get_snapshot_history(
    Connection& connection, const Uuid& asset_id) {
  return connection.query_rows(kHistory, {asset_id.to_string()}, map_history_row);
}

// Opens no transaction of its own, unlike create_snapshot: whether the deletions stand or fall
// together depends on the one the caller holds. The first failure ends the loop.
Result<void> delete_all_snapshots(Connection& connection) {
  for (std::string_view sql : kDeleteAll) {
    if (auto done = execute(connection, sql); !done) return done;
  }
  return {};
}

}  // namespace zantel_lib::infra::repo::snapshot_repo
