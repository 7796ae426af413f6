#include "plain_portfolio.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "plain_finance.h"

namespace plain {

namespace {

constexpr double kThreshold = 0.0001;
constexpr double kEmptied = 0.00001;

double round2(double x) {
  return std::round(x * 100.0) / 100.0;
}
double round4(double x) {
  return std::round(x * 10000.0) / 10000.0;
}

// A valuation of the sparkline window, as read in an asset's walk.
struct WindowRow {
  std::int64_t day;
  std::string date;
  int institution;
  std::string_view asset;
  bool liability;
  double value;
};

struct Asset {
  std::string id, category, currency, status, latest_snapshot_time;
  bool liability = false;
  double market_value = 0, cost_basis = 0;
};

std::vector<SparklinePoint> thinned(const std::vector<SparklinePoint>& dates, std::int64_t cutoff) {
  std::vector<SparklinePoint> out;
  std::int64_t last_week = 0;
  for (const auto& point : dates) {
    const auto day = day_of(point.date);
    if (!day || *day < cutoff) continue;
    const std::int64_t week = *day - ((*day % 7 + 7 + 3) % 7);  // 1970-01-01 was a Thursday
    if (!out.empty() && week == last_week) {
      out.back() = {point.date, round2(point.net_worth)};
    } else {
      out.push_back({point.date, round2(point.net_worth)});
    }
    last_week = week;
  }
  return out;
}

}  // namespace

Overview overview(Db& db) {
  db.exec("BEGIN DEFERRED");
  const std::int64_t today = plain::today();
  const std::string window = text_of(today - 180);

  std::string base = "CNY";
  {
    Stmt s(db, "SELECT value FROM app_metadata WHERE key = 'base_currency'");
    if (s.step() && !s.is_null(0) && !s.view(0).empty()) base = s.text_at(0);
  }
  // Institution ids by index, as the categories name them.
  std::vector<std::string> institutions;
  std::unordered_map<std::string, int> institution_of_category;
  {
    Stmt s(db, "SELECT id, institution_id FROM asset_categories");
    std::unordered_map<std::string, int> index;
    while (s.step()) {
      const auto [at, added] = index.try_emplace(s.text_at(1), static_cast<int>(institutions.size()));
      if (added) institutions.push_back(s.text_at(1));
      institution_of_category.emplace(s.text_at(0), at->second);
    }
  }
  std::vector<Asset> assets;
  {
    Stmt s(db,
           "SELECT id, category_id, currency, status, nature, current_market_value, adjusted_cost_basis, "
           "latest_snapshot_time FROM assets ORDER BY current_market_value DESC");
    while (s.step())
      assets.push_back({s.text_at(0), s.text_at(1), s.text_at(2), s.text_at(3), s.text_at(7),
                        s.view(4) != "asset", s.real_at(5), s.real_at(6)});
  }

  Overview out;
  Stmt history(db,
               "SELECT snapshot_date, quantity, unit_price, amount, exchange_rate FROM asset_snapshots WHERE "
               "asset_id = ?1 ORDER BY snapshot_date ASC");
  std::vector<WindowRow> window_rows;
  std::vector<Flow> flows;
  double assets_sum = 0, liabilities_sum = 0, weighted_xirr = 0, weight = 0;
  for (const Asset& asset : assets) {
    const auto category = institution_of_category.find(asset.category);
    const int institution = category == institution_of_category.end() ? -1 : category->second;
    history.text(1, asset.id);
    flows.clear();
    double previous = 0, newest_rate = 0;
    bool bad_date = false;
    std::string newest;
    while (history.step()) {
      const std::string_view date = history.view(0);
      const double quantity = number(history.view(1)), price = number(history.view(2));
      if (std::abs(quantity - previous) > kThreshold && !bad_date) {
        if (const auto day = day_of(date)) {
          flows.push_back({*day, price * -(quantity - previous)});
        } else {
          bad_date = true;
        }
      }
      previous = quantity;
      newest_rate = number(history.view(4));
      newest = date;
      if (institution >= 0 && date >= window)
        window_rows.push_back({day_of(date).value_or(0), std::string(date), institution, asset.id,
                               asset.liability, number(history.view(3)) * newest_rate});
    }
    history.reset();
    const bool valued = !newest.empty();
    const double rate = asset.currency == base ? 1 : valued && newest_rate > 0 ? newest_rate : 1;
    const double base_value = asset.market_value * rate, basis = rate * asset.cost_basis;
    std::optional<double> xirr;
    if (valued && !bad_date) {
      if (std::abs(asset.market_value) > kThreshold) flows.push_back({today, asset.market_value});
      xirr = plain::xirr(flows);
    }
    const double value = base_value == 0 ? asset.market_value : base_value;
    out.holdings.push_back({asset.id, round2(value), xirr ? std::optional(round4(*xirr)) : std::nullopt,
                            valued ? newest : asset.latest_snapshot_time});
    if (asset.status != "active") continue;
    (asset.liability ? liabilities_sum : assets_sum) += value;
    if (xirr) {
      weighted_xirr += *xirr * std::abs(basis);
      weight += std::abs(basis);
    }
  }
  out.total_assets = round2(assets_sum);
  out.total_liabilities = round2(liabilities_sum);
  out.net_worth = round2(assets_sum - liabilities_sum);
  out.overall_xirr = weight > 0 ? round4(weighted_xirr / weight) : 0;
  std::stable_sort(out.holdings.begin(), out.holdings.end(), [](const Holding& a, const Holding& b) {
    return a.base_market_value > b.base_market_value;
  });

  // Each institution's net worth after each date of the window, the rows replayed in date order.
  std::stable_sort(window_rows.begin(), window_rows.end(),
                   [](const WindowRow& a, const WindowRow& b) { return a.day < b.day; });
  struct Totals {
    double assets = 0, liabilities = 0;
    std::vector<SparklinePoint> dates;
  };
  std::vector<Totals> totals(institutions.size());
  std::unordered_map<std::string_view, double> last_value;
  for (const WindowRow& row : window_rows) {
    Totals& t = totals[static_cast<std::size_t>(row.institution)];
    double& side = row.liability ? t.liabilities : t.assets;
    const auto [last, added] = last_value.try_emplace(row.asset, row.value);
    if (!added) {
      side -= last->second;
      last->second = row.value;
    }
    side += row.value;
    if (t.dates.empty() || t.dates.back().date != row.date) t.dates.push_back({row.date, 0});
    t.dates.back().net_worth = t.assets - t.liabilities;
  }
  for (std::size_t i = 0; i < totals.size(); ++i)
    if (!totals[i].dates.empty()) out.sparklines[institutions[i]] = thinned(totals[i].dates, today - 90);
  db.exec("COMMIT");
  return out;
}

std::vector<TimelinePoint> timeline(Db& db) {
  Stmt rows(db,
            "SELECT s.asset_id, s.snapshot_date, s.amount, s.exchange_rate, a.nature FROM asset_snapshots s "
            "JOIN assets a ON s.asset_id = a.id");
  struct Entry {
    std::int64_t day;
    std::uint32_t slot;
    double value;
  };
  std::vector<Entry> entries;
  std::unordered_map<std::string, std::uint32_t> slots;
  std::string last_id;
  std::uint32_t last_slot = 0;
  while (rows.step()) {
    const std::string_view id = rows.view(0);
    if (id != last_id || entries.empty()) {
      last_id = id;
      last_slot = slots.try_emplace(last_id, static_cast<std::uint32_t>(slots.size())).first->second;
    }
    const auto day = day_of(rows.view(1));
    if (!day) continue;
    const double value = number(rows.view(2)) * number(rows.view(3));
    entries.push_back({*day, last_slot, rows.view(4) == "liability" ? -value : value});
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.day < b.day; });
  std::vector<double> carried(slots.size(), 0);
  double running = 0;
  std::vector<TimelinePoint> points;
  for (std::size_t i = 0; i < entries.size();) {
    const std::int64_t day = entries[i].day;
    for (; i < entries.size() && entries[i].day == day; ++i) {
      running += entries[i].value - carried[entries[i].slot];
      carried[entries[i].slot] = entries[i].value;
    }
    points.push_back({text_of(day), running});
  }
  return points;
}

PositionWriter::PositionWriter(Db& db)
    : status_(db, "SELECT status FROM assets WHERE id = ?1"),
      history_(db,
               "SELECT snapshot_date, quantity, unit_price FROM asset_snapshots WHERE asset_id = ?1 ORDER BY "
               "snapshot_date ASC"),
      update_(
          db,
          "UPDATE assets SET current_quantity = ?1, current_unit_price = ?2, current_market_value = ?3, "
          "status = ?4, adjusted_cost_basis = ?5, last_snapshot_value = ?6, last_snapshot_time = ?7, "
          "latest_snapshot_time = ?8, realized_pnl = ?9, cumulative_invested = ?10, cumulative_withdrawn = "
          "?11 WHERE id = ?12") {}

void PositionWriter::recompute(std::string_view id) {
  status_.text(1, id);
  if (!status_.step()) return status_.reset();
  const bool hidden = status_.view(0) == "hidden";
  status_.reset();
  history_.text(1, id);
  double q = 0, p = 0, value = 0, basis = 0, realized = 0, invested = 0, withdrawn = 0;
  double previous_q = 0, previous_value = 0;
  std::optional<double> last_value;
  std::string previous_date, last_time;
  bool first = true;
  while (history_.step()) {
    const std::string_view date = history_.view(0);
    q = number(history_.view(1));
    p = number(history_.view(2));
    value = q * p;
    if (first) {
      basis = invested = value;
      first = false;
    } else {
      if (date > previous_date) {
        last_value = previous_value;
        last_time = previous_date;
      }
      const double change = q - previous_q;
      if (std::abs(change) > kThreshold) {
        if (change > 0) {
          basis += change * p;
          invested += change * p;
        } else if (previous_q > kThreshold) {
          withdrawn += -change * p;
          realized += -change * p + (change / previous_q) * basis;
          basis *= q / previous_q;
        } else {
          basis = 0;
        }
      }
    }
    previous_q = q;
    previous_value = value;
    previous_date = date;
  }
  history_.reset();
  update_.real(1, q).real(2, p).real(3, value);
  update_.text(4, hidden ? "hidden" : q <= kEmptied ? "archived" : "active").real(5, basis);
  last_value ? update_.real(6, *last_value) : update_.null(6);
  last_time.empty() ? update_.null(7) : update_.text(7, last_time);
  previous_date.empty() ? update_.null(8) : update_.text(8, previous_date);
  update_.real(9, realized).real(10, invested).real(11, withdrawn).text(12, id).run();
}

void write_valuations(Db& db, const std::vector<Valuation>& valuations) {
  db.exec("BEGIN IMMEDIATE");
  Stmt upsert(
      db,
      "INSERT INTO asset_snapshots (id, asset_id, snapshot_date, quantity, unit_price, amount, "
      "currency, exchange_rate, note, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
      "NULL, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP) ON CONFLICT(asset_id, snapshot_date) DO UPDATE SET "
      "quantity = excluded.quantity, unit_price = excluded.unit_price, amount = excluded.amount, "
      "currency = excluded.currency, exchange_rate = excluded.exchange_rate, note = excluded.note, "
      "updated_at = CURRENT_TIMESTAMP");
  std::vector<std::string_view> touched;
  for (const Valuation& v : valuations) {
    upsert.text(1, v.id).text(2, v.asset_id).text(3, v.date).text(4, v.quantity).text(5, v.unit_price);
    upsert.text(6, v.amount).text(7, v.currency).text(8, v.exchange_rate).run();
    if (std::find(touched.begin(), touched.end(), v.asset_id) == touched.end()) touched.push_back(v.asset_id);
  }
  PositionWriter positions(db);
  for (const std::string_view id : touched) positions.recompute(id);
  db.exec("COMMIT");
}

std::vector<Position> read_positions(Db& db) {
  Stmt s(
      db,
      "SELECT id, status, current_quantity, current_unit_price, current_market_value, adjusted_cost_basis, "
      "realized_pnl, cumulative_invested, cumulative_withdrawn, last_snapshot_value, last_snapshot_time, "
      "latest_snapshot_time FROM assets ORDER BY id");
  std::vector<Position> out;
  while (s.step()) {
    Position p{s.text_at(0), s.text_at(1), s.real_at(2), s.real_at(3), s.real_at(4),  s.real_at(5),
               s.real_at(6), s.real_at(7), s.real_at(8), std::nullopt, s.text_at(10), s.text_at(11)};
    if (!s.is_null(9)) p.last_snapshot_value = s.real_at(9);
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace plain
