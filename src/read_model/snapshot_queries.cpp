#include "read_model/snapshot_queries.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "read_model/positions.h"
#include "read_model/query.h"
#include "read_model/row_mapping.h"

namespace zantel_lib::read_model {
namespace {

constexpr std::string_view kHistory = "SELECT * FROM asset_snapshots WHERE asset_id = ?1";
constexpr std::string_view kOldestFirst = " ORDER BY snapshot_date ASC";
// The amount and the rate are read as numbers for the window's rows alone.
constexpr std::string_view kWalkColumns =
    "SELECT snapshot_date, quantity, unit_price, amount, exchange_rate, rowid FROM asset_snapshots WHERE "
    "asset_id = ?1 ORDER BY snapshot_date ASC";
// The newest rows, their columns in the order the mapping reads them.
constexpr std::string_view kLatestSnapshots =
    "SELECT id, asset_id, snapshot_date, quantity, unit_price, amount, currency, exchange_rate, note, "
    "created_at, updated_at FROM asset_snapshots WHERE asset_id = ?1 ORDER BY snapshot_date DESC LIMIT ?2";
// Each foreign asset's newest row's rate, the row picked as kLatestSnapshots picks it; NULL without one.
constexpr std::string_view kNewestForeignRates =
    "SELECT a.id, (SELECT exchange_rate FROM asset_snapshots WHERE asset_id = a.id ORDER BY snapshot_date "
    "DESC LIMIT 1) FROM assets a WHERE a.currency != ?1";

// amount × rate as the engine's CAST(amount AS REAL) * CAST(exchange_rate AS REAL) gives it, 0 where
// that is NULL (a NULL factor, or a product that is no number).
double base_value(const infra::db::Row& row) {
  const auto amount = row.as_real(3), rate = row.as_real(4);
  if (!amount || !rate) return 0;
  const double value = *amount * *rate;
  return std::isnan(value) ? 0 : value;
}

}  // namespace

Result<std::vector<model::SnapshotRow>> list_snapshots(Connection& connection, std::string_view asset_id,
                                                       const std::optional<SnapshotFilter>& filter) {
  SqlBuilder q{std::string(kHistory), {std::string(asset_id)}};
  if (filter && filter->from_date) q.add(" AND snapshot_date >= ?{}", *filter->from_date);
  if (filter && filter->to_date) q.add(" AND snapshot_date <= ?{}", *filter->to_date);
  q.sql += kOldestFirst;
  // An integer, so writing it into the text cannot change the statement's shape.
  if (filter && filter->limit && *filter->limit > 0) q.sql += fmt::format(" LIMIT {}", *filter->limit);
  return collect_rows(connection, q.sql, q.params, SnapshotRows());
}

Result<ValuationSummary> summarize_valuations(Connection& connection, std::string_view asset_id,
                                              double current_value, const ValuationWindow* window) {
  // The walk reads the texts it needs in place; the dates are unique and ascending, so the last one read
  // is the newest.
  auto stmt = connection.prepare(kWalkColumns);
  if (!stmt) return fwd(stmt);
  if (auto bound = stmt->bind(1, asset_id); !bound) return fwd(bound);
  CashFlowWalk walk;
  std::string newest;
  for (;;) {
    auto more = stmt->step();
    if (!more) return fwd(more);
    if (!*more) break;
    const auto row = stmt->row();
    auto date = row.get_text_view(0), quantity = row.get_text_view(1), unit_price = row.get_text_view(2);
    for (const auto* text : {&date, &quantity, &unit_price})
      if (!*text) return std::unexpected(text->error());
    walk.add(*date, *quantity, *unit_price);
    // Stored dates have one length: most rows overwrite the last date in place.
    if (date->size() == newest.size()) {
      std::memcpy(newest.data(), date->data(), newest.size());
    } else {
      newest.assign(*date);
    }
    if (window && *date >= window->from_date)
      window->visit(*date, base_value(row), row.get_int64(5).value_or(0));
  }
  ValuationSummary out;
  if (walk.empty()) return out;
  out.newest_date = std::move(newest);
  out.xirr = xirr_of(std::move(walk), current_value);
  return out;
}

Result<std::vector<model::SnapshotRow>> latest_snapshots(Connection& connection, std::string_view asset_id,
                                                         std::int64_t count) {
  auto rows = connection.query_rows(kLatestSnapshots, {asset_id, count}, SnapshotRows());
  if (rows) std::reverse(rows->begin(), rows->end());
  return rows;
}

Result<void> newest_foreign_rates(Connection& connection, std::string_view base,
                                  const std::function<void(std::string_view, std::string_view)>& found) {
  auto stmt = connection.prepare(kNewestForeignRates);
  if (!stmt) return fwd(stmt);
  if (auto bound = stmt->bind(1, base); !bound) return fwd(bound);
  for (;;) {
    auto more = stmt->step();
    if (!more) return fwd(more);
    if (!*more) return {};
    const auto row = stmt->row();
    auto rate = row.get_optional_text_view(1);
    if (!rate) return fwd(rate);
    if (!*rate) continue;
    auto owner = row.get_text_view(0);
    if (!owner) return fwd(owner);
    found(*owner, **rate);
  }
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

}  // namespace zantel_lib::read_model
