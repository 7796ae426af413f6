// Dated valuations of one asset: the rows of asset_snapshots.
#include "infra/repo/column_reader.h"
#include "infra/repo/repo_support.h"
#include "infra/repo/snapshot_repo.h"
#include "platform/text/number.h"

namespace zantel_lib::infra::repo::snapshot_repo {

namespace {

// Ascending by date, where the list and latest queries below are descending. walk_valuation_points
// reads these three columns by position.
constexpr std::string_view kValuationPoints =
    "SELECT snapshot_date, quantity, unit_price FROM asset_snapshots WHERE asset_id = ?1 ORDER BY "
    "snapshot_date";
// The pair (asset_id, snapshot_date) identifies a valuation, and the conflict clause needs a
// unique index on it. On a conflict id and created_at are not in the SET list, so the stored row
// keeps them. For example, if an asset has row A on a date and a valuation with id B arrives for
// that date, the figures are replaced but the row is still found under A, not B.
constexpr std::string_view kUpsert =
    "INSERT INTO asset_snapshots (id, asset_id, snapshot_date, quantity, unit_price, amount, currency, "
    "exchange_rate, note, created_at, updated_at)\n"
    "             VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP)\n"
    "             ON CONFLICT(asset_id, snapshot_date) DO UPDATE SET\n"
    "                quantity = excluded.quantity,\n"
    "                unit_price = excluded.unit_price,\n"
    "                amount = excluded.amount,\n"
    "                currency = excluded.currency,\n"
    "                exchange_rate = excluded.exchange_rate,\n"
    "                note = excluded.note,\n"
    "                updated_at = CURRENT_TIMESTAMP";

// The eleven columns in the order map_asset_snapshot_row reads them.
constexpr std::string_view kByDate =
    "SELECT id, asset_id, snapshot_date, quantity, unit_price, amount, currency, exchange_rate, note, "
    "created_at, "
    "updated_at\n"
    "             FROM asset_snapshots\n"
    "             WHERE asset_id = ?1 AND snapshot_date = ?2";
constexpr std::string_view kById =
    "SELECT id, asset_id, snapshot_date, quantity, unit_price, amount, currency, exchange_rate, note, "
    "created_at, "
    "updated_at\n"
    "             FROM asset_snapshots\n"
    "             WHERE id = ?1";
constexpr std::string_view kOfAsset =
    "SELECT id, asset_id, snapshot_date, quantity, unit_price, amount, currency, exchange_rate, note, "
    "created_at, "
    "updated_at\n"
    "             FROM asset_snapshots\n"
    "             WHERE asset_id = ?1\n"
    "             ORDER BY snapshot_date DESC";
// Descending order with LIMIT 1 picks the row with the highest date. Two rows cannot tie for it,
// as the upsert relies on one row per asset and date.
constexpr std::string_view kLatestOfAsset =
    "SELECT id, asset_id, snapshot_date, quantity, unit_price, amount, currency, exchange_rate, note, "
    "created_at, "
    "updated_at\n"
    "             FROM asset_snapshots\n"
    "             WHERE asset_id = ?1\n"
    "             ORDER BY snapshot_date DESC\n"
    "             LIMIT 1";
// No ORDER BY: the order of the rows is unspecified, and callers of the full walk must not rely on
// one.
constexpr std::string_view kAll =
    "SELECT id, asset_id, snapshot_date, quantity, unit_price, amount, currency, exchange_rate, note, "
    "created_at, "
    "updated_at\n"
    "             FROM asset_snapshots";

constexpr std::string_view kDelete = "DELETE FROM asset_snapshots WHERE id = ?1";
constexpr std::string_view kCount = "SELECT COUNT(*) FROM asset_snapshots";

// A stored decimal read as a float through its text; an unreadable one counts as 0. The number parser
// takes ASCII only, so the bytes need no UTF-8 pass.
double number_or_zero(const db::Row& row, int index) {
  auto text = row.text_bytes(index);
  return text ? platform::text::parse_double(*text).value_or(0.0) : 0.0;
}

}  // namespace

// Runs once per imported valuation: the texts are written in place, never on the heap.
Result<void> upsert_asset_snapshot(Connection& connection, const model::AssetSnapshot& s) {
  // The views point into the buffers to_inline_text returns, which live until the end of this full
  // expression and so through the execute call. Storing the views in variables first would leave
  // them dangling. The nine values follow the placeholders ?1 to ?9; s.created_at and s.updated_at
  // are not written, because the statement sets both times itself.
  return execute(connection, kUpsert,
                 {s.id.to_inline_text().view(), s.asset_id.to_inline_text().view(),
                  s.snapshot_date.to_inline_text().view(), s.quantity.to_inline_text().view(),
                  s.unit_price.to_inline_text().view(), s.amount.to_inline_text().view(), s.currency,
                  s.exchange_rate.to_inline_text().view(), s.note});
}

Result<std::optional<model::AssetSnapshot>> get_asset_snapshot_by_date(Connection& connection,
                                                                       const Uuid& asset_id,
                                                                       const Date& date) {
  return connection.query_optional(kByDate, {asset_id.to_string(), date.to_string()}, map_asset_snapshot_row);
}

Result<std::optional<model::AssetSnapshot>> get_asset_snapshot(Connection& connection, const Uuid& id) {
  return connection.query_optional(kById, {id.to_string()}, map_asset_snapshot_row);
}

Result<std::vector<model::AssetSnapshot>> get_asset_snapshots(Connection& connection, const Uuid& asset_id) {
  return connection.query_rows(kOfAsset, {asset_id.to_string()}, map_asset_snapshot_row);
}

// An asset without valuations is a success holding an empty optional, so a caller checks the
// result first and then the optional.
Result<std::optional<model::AssetSnapshot>> get_latest_asset_snapshot(Connection& connection,
                                                                      const Uuid& asset_id) {
  return connection.query_optional(kLatestOfAsset, {asset_id.to_inline_text().view()},
                                   map_asset_snapshot_row);
}

// Collects through the visitor walk. A failure part way discards what was gathered, so the caller
// gets the full list or an error.
Result<std::vector<model::AssetSnapshot>> get_all_asset_snapshots(Connection& connection) {
  std::vector<model::AssetSnapshot> all;
  auto walked =
      for_each_asset_snapshot(connection, [&](model::AssetSnapshot s) { all.push_back(std::move(s)); });
  if (!walked) return fwd(walked);
  return all;
}

// Puts the mapping on top of the row walk. Each valuation is moved to the visitor, which returns
// nothing and so cannot end the walk by a result. A row that fails to map does end it, after the
// rows before it have already been visited.
Result<void> for_each_asset_snapshot(Connection& connection,
                                     const std::function<void(model::AssetSnapshot)>& visit) {
  return for_each_asset_snapshot_row(connection, [&](const db::Row& row) -> Result<void> {
    auto mapped = map_asset_snapshot_row(row);
    if (!mapped) return fwd(mapped);
    visit(std::move(*mapped));
    return {};
  });
}

// The base of the full-table reads. It holds one row at a time, and an error from the visitor
// stops the walk and becomes its result. SQLite reuses its column buffers on the next step, so
// text views taken from the row must not outlive the visit.
Result<void> for_each_asset_snapshot_row(Connection& connection,
                                         const std::function<Result<void>(const db::Row&)>& visit) {
  auto stmt = connection.prepare(kAll);
  if (!stmt) return fwd(stmt);
  for (;;) {
    auto more = stmt->step();
    if (!more) return fwd(more);
    // A step that succeeds without a row marks the end of the table; an empty table gets here at
    // once and is a success.
    if (!*more) return {};
    if (auto visited = visit(stmt->row()); !visited) return visited;
  }
}

Result<std::int64_t> count_asset_snapshots(Connection& connection) {
  // COUNT(*) returns exactly one row even for an empty table, which is why query_one fits here.
  return connection.query_one(kCount, {}, [](const db::Row& row) { return row.get_int64(0); });
}

Result<void> delete_asset_snapshot(Connection& connection, const Uuid& id) {
  return execute(connection, kDelete, {id.to_string()});
}

// Shared by the queries that select all eleven columns: a change to their column order must be
// made in each of them and here. Only note may be absent. The two times are passed on as the
// stored text, without parsing.
Result<model::AssetSnapshot> map_asset_snapshot_row(const db::Row& row) {
  ColumnReader columns(row);
  // Every column is fetched before anything is parsed, so a missing value is reported before a bad one.
  // The parsed ones are read in place: a position replays every valuation of an asset through here.
  const std::string_view id = columns.text_view(0), asset_id = columns.text_view(1),
                         date = columns.text_view(2), quantity = columns.text_view(3),
                         unit_price = columns.text_view(4), amount = columns.text_view(5);
  // The fields assigned from text own their strings, while the views above borrow from the row and
  // are used up before this function returns.
  model::AssetSnapshot s;
  s.currency = columns.text(6);
  const std::string_view exchange_rate = columns.text_view(7);
  s.note = columns.optional_text(8);
  s.created_at = columns.text(9);
  s.updated_at = columns.text(10);
  // The takes run through to the end whatever a parse yields; finish then decides between the
  // filled valuation and an error, so s must not be used before it.
  s.id = columns.take(or_invalid_query(Uuid::parse(id)));
  s.asset_id = columns.take(or_invalid_query(Uuid::parse(asset_id)));
  s.snapshot_date = columns.take(or_invalid_query(Date::parse(date)));
  s.quantity = columns.take(or_invalid_query(platform::Decimal::parse(quantity)));
  s.unit_price = columns.take(or_invalid_query(platform::Decimal::parse(unit_price)));
  s.amount = columns.take(or_invalid_query(platform::Decimal::parse(amount)));
  s.exchange_rate = columns.take(or_invalid_query(platform::Decimal::parse(exchange_rate)));
  return columns.finish(std::move(s));
}

namespace {

// The walk both forms share, so that the list form calls no visitor through a std::function per row.
template <class Visit>
Result<void> walk_valuation_points(Connection& connection, const Uuid& asset_id, Visit&& visit) {
  auto stmt = connection.prepare(kValuationPoints);
  if (!stmt) return fwd(stmt);
  if (auto bound = stmt->bind(1, asset_id.to_inline_text().view()); !bound) return bound;
  for (;;) {
    auto more = stmt->step();
    if (!more) return fwd(more);
    if (!*more) return {};
    const auto row = stmt->row();
    // The date has no fallback, unlike the two numbers: a missing one ends the walk with the
    // column's own error, an unparsable one with invalid_query.
    const auto date = row.text_bytes(0);
    if (!date) return std::unexpected(row.get_text(0).error());
    auto day = Date::parse(*date);
    if (!day) return std::unexpected(db::invalid_query());
    // A row with quantity "2.5" and an unreadable unit price is still visited, as the day with 2.5
    // and 0.0.
    visit(ValuationPoint{*day, number_or_zero(row, 1), number_or_zero(row, 2)});
  }
}

}  // namespace

// Points reach the visitor as they are read, so on an error it may already have seen the earlier
// dates.
Result<void> for_each_valuation_point(Connection& connection, const Uuid& asset_id,
                                      const std::function<void(const ValuationPoint&)>& visit) {
  return walk_valuation_points(connection, asset_id, visit);
}

Result<std::vector<ValuationPoint>> get_asset_valuation_points(Connection& connection, const Uuid& asset_id) {
  std::vector<ValuationPoint> out;
  // The lambda's own type is passed to the template here. If the walk fails, the points gathered
  // so far are dropped.
  auto read = walk_valuation_points(connection, asset_id, [&](const ValuationPoint& p) { out.push_back(p); });
  if (!read) return fwd(read);
  return out;
}

}  // namespace zantel_lib::infra::repo::snapshot_repo
