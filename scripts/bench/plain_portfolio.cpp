/*
 * Computes the portfolio figures in C++ over plain queries. On the read side, overview walks each
 * asset's history once and draws from it the cash flows for XIRR, the exchange rate for the totals
 * and the daily changes behind the sparklines. On the write side, write_valuations stores rows,
 * then has PositionWriter replay each touched asset's history through PositionSums and store the
 * result in the assets table. overview and write_valuations open their own transactions, while
 * PositionWriter works within its caller's.
 */
#include "plain_portfolio.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "day_totals.h"
#include "plain_finance.h"
#include "text_sum.h"

namespace plain {

namespace {

// Quantity changes up to this size count as no change, and a market value up to it adds no closing
// flow to the XIRR.
constexpr double kThreshold = 0.0001;
constexpr double kEmptied = 0.00001;

double round2(double x) {
  return std::round(x * 100.0) / 100.0;
}
double round4(double x) {
  return std::round(x * 10000.0) / 10000.0;
}

struct Asset {
  std::string id, category, currency, status, latest_snapshot_time;
  bool liability = false;
  double market_value = 0, cost_basis = 0;
};

// Keeps the last point of each Monday-to-Sunday week from the cutoff on. The points must come in
// date order, since a later one replaces the earlier one of its week.
std::vector<SparklinePoint> thinned(const std::vector<SparklinePoint>& dates, std::int64_t cutoff) {
  std::vector<SparklinePoint> out;
  std::int64_t last_week = 0;
  for (const auto& point : dates) {
    const auto day = day_of(point.date);
    if (!day || *day < cutoff) continue;
    // Steps back to the week's Monday. Day 0 gives (0 + 7 + 3) % 7 = 3 and so Monday -3; day 4,
    // itself a Monday, gives 0 and stays. Adding 7 keeps the remainder from going negative before
    // 1970.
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
  // Held as text to compare directly with the stored dates, which needs text order to equal date
  // order. The window is twice the 90 days shown, so older valuations can supply the starting
  // level.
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
  out.holdings.reserve(assets.size());
  Stmt history(db,
               "SELECT snapshot_date, quantity, unit_price, amount, exchange_rate FROM asset_snapshots WHERE "
               "asset_id = ?1 ORDER BY snapshot_date ASC");
  // Each institution's net worth by day over the window: an asset's window row moves its day by its value
  // less the asset's previous one in the window.
  std::vector<DayTotals> window_days(institutions.size());
  std::vector<Flow> flows;
  TextSum assets_sum, liabilities_sum, net_worth;
  double weighted_xirr = 0, weight = 0;
  std::string newest, newest_rate;
  for (const Asset& asset : assets) {
    const auto category = institution_of_category.find(asset.category);
    // -1 keeps an asset with an unknown category out of the sparklines; it still appears in the
    // holdings and can count in the totals.
    const int institution = category == institution_of_category.end() ? -1 : category->second;
    history.text(1, asset.id);
    flows.clear();
    newest.clear();
    double previous = 0, previous_in_window = 0;
    bool bad_date = false;
    while (history.step()) {
      const std::string_view date = history.view(0);
      const double quantity = number(history.view(1));
      if (std::abs(quantity - previous) > kThreshold && !bad_date) {
        if (const auto day = day_of(date)) {
          // Buying is money out, selling money in: going from 0 to 10 at price 5 gives -50, then
          // down to 6 at price 7 gives +28.
          flows.push_back({*day, number(history.view(2)) * -(quantity - previous)});
        } else {
          // One unreadable date at a quantity change withholds the asset's XIRR, while its value
          // is still computed.
          bad_date = true;
        }
      }
      previous = quantity;
      newest = date;
      newest_rate = history.view(4);
      if (institution >= 0 && date >= window) {
        if (const auto day = day_of(date)) {
          const double value = number(history.view(3)) * number(newest_rate);
          // Values of 100 and then 130 add +100 and +30, or -100 and -30 for a liability, so
          // summing the days later gives the level.
          window_days[static_cast<std::size_t>(institution)].add(
              *day, asset.liability ? previous_in_window - value : value - previous_in_window);
          previous_in_window = value;
        }
      }
    }
    // SQLite refuses to bind to a statement that has been stepped and not reset, so this must
    // precede the next asset's binding.
    history.reset();
    const bool valued = !newest.empty();
    const double rate_read = valued ? number(newest_rate) : 0;
    // An asset in the base currency ignores its stored rate; elsewhere a missing, zero or negative
    // rate counts as 1.
    const double rate = asset.currency == base ? 1 : rate_read > 0 ? rate_read : 1;
    const double base_value = asset.market_value * rate, basis = rate * asset.cost_basis;
    std::optional<double> xirr;
    if (valued && !bad_date) {
      // What is still held counts as if cashed in today, which closes the series of flows.
      if (std::abs(asset.market_value) > kThreshold) flows.push_back({today, asset.market_value});
      xirr = plain::xirr(flows);
    }
    const double value = base_value == 0 ? asset.market_value : base_value;
    out.holdings.push_back({asset.id, round2(value), xirr ? std::optional(round4(*xirr)) : std::nullopt,
                            valued ? newest : asset.latest_snapshot_time});
    if (asset.status != "active") continue;
    (asset.liability ? liabilities_sum : assets_sum).add(value);
    net_worth.add(asset.liability ? -value : value);
    if (xirr) {
      // Weights each rate by its cost basis in the base currency: 10% on 1000 and 20% on 3000 give
      // 700 / 4000 = 0.175.
      weighted_xirr += *xirr * std::abs(basis);
      weight += std::abs(basis);
    }
  }
  out.total_assets = round2(assets_sum.value());
  out.total_liabilities = round2(liabilities_sum.value());
  out.net_worth = round2(net_worth.value());
  out.overall_xirr = weight > 0 ? round4(weighted_xirr / weight) : 0;
  // The query ordered by value in each asset's own currency, so conversion can change the order;
  // ties keep the query's.
  std::stable_sort(out.holdings.begin(), out.holdings.end(), [](const Holding& a, const Holding& b) {
    return a.base_market_value > b.base_market_value;
  });

  for (std::size_t i = 0; i < window_days.size(); ++i) {
    std::vector<SparklinePoint> dates;
    double net_worth = 0;
    // Sums from the window's start, so days before the cutoff are already part of the level when
    // thinned drops them.
    window_days[i].each([&](std::int64_t day, double change) {
      net_worth += change;
      dates.push_back({text_of(day), net_worth});
    });
    if (!dates.empty()) out.sparklines[institutions[i]] = thinned(dates, today - 90);
  }
  db.exec("COMMIT");
  return out;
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

// Takes the quantity held after a valuation, not the amount traded, and keeps the basis at average
// cost. 10 at 5 gives a basis of 50; 15 at 6 adds 5 × 6 for 80; 6 at 8 withdraws 72, realizes 72 -
// 9/15 × 80 = 24 and leaves 80 × 6/15 = 32.
void PositionSums::add(std::string_view date, double q, double p) {
  quantity = q;
  unit_price = p;
  value = q * p;
  if (first_) {
    basis = invested = value;
    first_ = false;
  } else {
    // Only a later date moves the previous value on, so a single valuation leaves last_value
    // unset.
    if (date > latest_time) {
      last_value = previous_value_;
      last_time = latest_time;
    }
    const double change = q - previous_quantity_;
    if (std::abs(change) > kThreshold) {
      if (change > 0) {
        basis += change * p;
        invested += change * p;
      } else if (previous_quantity_ > kThreshold) {
        withdrawn += -change * p;
        // Must run before the basis is scaled down, as the sold share is taken of the old basis;
        // change is negative, so the second term subtracts.
        realized += -change * p + (change / previous_quantity_) * basis;
        basis *= q / previous_quantity_;
      } else {
        basis = 0;
      }
    }
  }
  previous_quantity_ = q;
  previous_value_ = value;
  latest_time = date;
}

void PositionWriter::recompute(std::string_view id) {
  status_.text(1, id);
  if (!status_.step()) return status_.reset();
  // Kept as a bool because the column's text is no longer valid after the reset.
  const bool hidden = status_.view(0) == "hidden";
  status_.reset();
  history_.text(1, id);
  PositionSums sums;
  while (history_.step()) sums.add(history_.view(0), number(history_.view(1)), number(history_.view(2)));
  history_.reset();
  store(id, hidden, sums);
}

void PositionWriter::store(std::string_view id, bool hidden, const PositionSums& sums) {
  update_.real(1, sums.quantity).real(2, sums.unit_price).real(3, sums.value);
  // hidden wins over the quantity; otherwise 0.00001 or less, negatives included, is archived.
  update_.text(4, hidden ? "hidden" : sums.quantity <= kEmptied ? "archived" : "active").real(5, sums.basis);
  sums.last_value ? update_.real(6, *sums.last_value) : update_.null(6);
  sums.last_time.empty() ? update_.null(7) : update_.text(7, sums.last_time);
  sums.latest_time.empty() ? update_.null(8) : update_.text(8, sums.latest_time);
  update_.real(9, sums.realized).real(10, sums.invested).real(11, sums.withdrawn).text(12, id).run();
}

void write_valuations(Db& db, const std::vector<Valuation>& valuations) {
  db.exec("BEGIN IMMEDIATE");
  // On a repeated asset and day the stored id and created_at stay, and the note is cleared, as
  // excluded.note is NULL here.
  Stmt upsert(
      db,
      "INSERT INTO asset_snapshots (id, asset_id, snapshot_date, quantity, unit_price, amount, "
      "currency, exchange_rate, note, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
      "NULL, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP) ON CONFLICT(asset_id, snapshot_date) DO UPDATE SET "
      "quantity = excluded.quantity, unit_price = excluded.unit_price, amount = excluded.amount, "
      "currency = excluded.currency, exchange_rate = excluded.exchange_rate, note = excluded.note, "
      "updated_at = CURRENT_TIMESTAMP");
  std::vector<std::string_view> touched;  // in the order first written
  std::unordered_set<std::string_view> seen;
  seen.reserve(valuations.size());
  for (const Valuation& v : valuations) {
    upsert.text(1, v.id).text(2, v.asset_id).text(3, v.date).text(4, v.quantity).text(5, v.unit_price);
    upsert.text(6, v.amount).text(7, v.currency).text(8, v.exchange_rate).run();
    if (seen.insert(v.asset_id).second) touched.push_back(v.asset_id);
  }
  PositionWriter positions(db);
  // Runs after the rows are stored, since each recompute reads the full history; an asset with
  // fifty new rows is replayed once.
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
    // Filled only when the column is not NULL, which keeps a missing value apart from a stored 0.
    if (!s.is_null(9)) p.last_snapshot_value = s.real_at(9);
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace plain
