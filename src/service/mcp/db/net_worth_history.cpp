/*
 * Builds the net worth series from stored valuations. SQL adds up converted amounts per date and
 * nature, get_net_worth_history merges the natures of a date into one point, and
 * fold_net_worth_points can then thin the points to one per week or month. The folding keeps whole
 * points and adds nothing up, so it relies on receiving them oldest first.
 */
#include "service/mcp/db/net_worth_history.h"

#include <map>
#include <set>

#include "model/analysis_json.h"
#include "model/enums_json.h"
#include "platform/time/date.h"
#include "service/mcp/db/query.h"
#include "service/mcp/db/rounding.h"
#include "service/mcp/db/row_mapping.h"

namespace zantel_lib::service::mcp::db {
namespace {

// Each valuation is converted with its own rate before summing. The inner joins leave out
// valuations whose asset or category row is absent, and c is there for the institution filter.
// WHERE 1=1 lets each optional condition start with AND.
constexpr std::string_view kHistoryHead =
    "SELECT\n"
    "            s.snapshot_date,\n"
    "            a.nature,\n"
    "            SUM(CAST(s.amount AS REAL) * CAST(s.exchange_rate AS REAL)) as total_value\n"
    "        FROM asset_snapshots s\n"
    "        JOIN assets a ON s.asset_id = a.id\n"
    "        JOIN asset_categories c ON a.category_id = c.id\n"
    "        WHERE 1=1";

struct GroupRow {
  std::string date;
  std::string nature;
  double total = 0;
};

// Reads by position, so the indexes must follow the column order of kHistoryHead.
Result<GroupRow> read_group(const infra::db::Row& row) {
  auto date = row.get_text(0);
  if (!date) return fwd(date);
  auto nature = row.get_text(1);
  if (!nature) return fwd(nature);
  auto total = row.get_double(2);
  if (!total) return fwd(total);
  return GroupRow{std::move(*date), std::move(*nature), *total};
}

// Months are keyed by the first seven characters, weeks by the date of their Monday: Thursday
// 2024-03-14 steps back 3 days to 2024-03-11. A week across New Year therefore keeps one key. Text
// that does not parse as a date is its own key, so such a point is merged only with an identical
// date.
std::string period_key(const std::string& date, NetWorthPeriod period) {
  if (period == NetWorthPeriod::Month) return date.substr(0, 7);
  auto parsed = platform::time::Date::parse(date);
  if (!parsed) return date;
  return parsed->add_days(-static_cast<std::int64_t>(parsed->days_since_monday())).to_string();
}

}  // namespace

Result<std::vector<model::NetWorthPoint>> get_net_worth_history(Connection& connection,
                                                                const std::optional<std::string>& from_date,
                                                                const std::optional<std::string>& to_date,
                                                                const std::optional<std::string>& granularity,
                                                                const std::optional<NetWorthFilter>& filter) {
  SqlBuilder q{std::string(kHistoryHead), {}};
  if (from_date) q.add(" AND s.snapshot_date >= ?{}", *from_date);
  if (to_date) q.add(" AND s.snapshot_date <= ?{}", *to_date);
  if (filter) {
    using platform::json::enum_text;
    if (filter->category_id) q.add(" AND a.category_id = ?{}", *filter->category_id);
    if (filter->institution_id) q.add(" AND c.institution_id = ?{}", *filter->institution_id);
    if (filter->nature) q.add(" AND a.nature = ?{}", std::string(enum_text(*filter->nature)));
    if (filter->liquidity) q.add(" AND a.liquidity = ?{}", std::string(enum_text(*filter->liquidity)));
    if (filter->risk) q.add(" AND a.risk = ?{}", std::string(enum_text(*filter->risk)));
    if (filter->currency) q.add(" AND a.currency = ?{}", *filter->currency);
  }
  q.sql += " GROUP BY s.snapshot_date, a.nature ORDER BY s.snapshot_date ASC";
  auto rows = collect_rows(connection, q.sql, q.params, read_group);
  if (!rows) return fwd(rows);

  struct Sums {
    double assets = 0;
    double liabilities = 0;
  };
  // Ordering by key keeps the points oldest first, as the folding needs.
  std::map<std::string, Sums> by_date;  // byte order of the date texts
  for (const auto& row : *rows) {
    // A date seen for the first time starts with both sums at 0, so a day with assets alone still
    // gets a full point.
    auto& sums = by_date[row.date];
    (sums_as_liability(row.nature) ? sums.liabilities : sums.assets) += row.total;
  }
  std::vector<model::NetWorthPoint> points;
  points.reserve(by_date.size());
  // Net worth comes from the unrounded sums. At two decimals, 100.004 less 50.006 gives 50.00,
  // while subtracting the rounded parts would give 49.99.
  for (const auto& [date, sums] : by_date) {
    points.push_back(
        {date, round2(sums.assets), round2(sums.liabilities), round2(sums.assets - sums.liabilities)});
  }
  // An absent granularity or any other text returns a point for each date.
  if (granularity == "weekly") return fold_net_worth_points(std::move(points), NetWorthPeriod::Week);
  if (granularity == "monthly") return fold_net_worth_points(std::move(points), NetWorthPeriod::Month);
  return points;
}

std::vector<model::NetWorthPoint> fold_net_worth_points(std::vector<model::NetWorthPoint> points,
                                                        NetWorthPeriod period) {
  std::set<std::string> seen;
  std::vector<model::NetWorthPoint> kept;
  for (auto& point : points) {
    // insert reports true only for a new key, so the first point of a period wins: of 2024-03-01,
    // 2024-03-15 and 2024-04-02, the monthly fold keeps the first and the last. The key is built
    // before the point is moved away.
    if (seen.insert(period_key(point.date, period)).second) kept.push_back(std::move(point));
  }
  return kept;
}

}  // namespace zantel_lib::service::mcp::db
