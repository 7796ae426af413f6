// Each plain baseline of portfolio_bench against the simplest obvious program for the same answer: the
// baseline must not be the slower one, or the ratios it gives would flatter zantel. The obvious variants
// read rows into strings and maps, sort in SQL or in memory, and build a JSON tree; the timeline's sums
// are also held against keeping every row and sorting it by day, as zantel's timeline does. Both sides
// are timed in CPU time of this thread, alternating, and compared by the median of the per-round ratios;
// each variant is first held to the baseline's answer, so that it does the same work.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "obvious_import.h"
#include "plain_finance.h"
#include "plain_import.h"
#include "plain_ledger.h"
#include "plain_portfolio.h"
#include "plain_timeline.h"
#include "portfolio_dataset.h"
#include "rounds.h"
#include "support/temp_dir.h"

namespace {

double cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The median over rounds of the baseline's CPU time over the obvious variant's.
template <class Baseline, class Obvious>
double ratio(Baseline&& baseline, Obvious&& obvious) {
  const auto timed = [](auto& call) {
    return [&call] {
      const double start = cpu_ms();
      call();
      return cpu_ms() - start;
    };
  };
  return bench::alternate_measures(9, timed(baseline), timed(obvious)).ratio;
}

double stored_number(const plain::Stmt& s, int i) {
  return std::stod(s.text_at(i));
}

// Every valuation in date order, each asset's latest value kept in a map by its id.
std::vector<plain::TimelinePoint> obvious_timeline(plain::Db& db) {
  plain::Stmt rows(
      db,
      "SELECT s.asset_id, s.snapshot_date, s.amount, s.exchange_rate, a.nature FROM asset_snapshots "
      "s JOIN assets a ON s.asset_id = a.id ORDER BY s.snapshot_date");
  std::map<std::string, double> latest;
  std::vector<plain::TimelinePoint> points;
  double total = 0;
  while (rows.step()) {
    double value = stored_number(rows, 2) * stored_number(rows, 3);
    if (rows.text_at(4) == "liability") value = -value;
    double& slot = latest[rows.text_at(0)];
    total += value - slot;
    slot = value;
    const std::string date = rows.text_at(1);
    if (points.empty() || points.back().date != date) points.push_back({date, 0});
    points.back().total = total;
  }
  return points;
}

// Text keys found by a string_view without a copy.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// The timeline summed as zantel sums it, given the same rows as plain::TimelineSums: the assets in a map
// by their id's text, each valuation kept as (day, asset, value), the kept rows sorted by day in counting
// passes of 11 bits, then walked with each asset's latest value carried.
class MirroredTimeline {
 public:
  void add_asset(std::string_view id, bool liability) {
    Facts& facts = assets_[std::string(id)];
    facts.liability = liability;
    facts.slot = static_cast<std::uint32_t>(assets_.size() - 1);
  }

  void add_row(std::string_view asset_id, std::string_view date, std::string_view amount,
               std::string_view rate) {
    if (last_ == nullptr || asset_id != last_key_) {
      const auto found = assets_.find(asset_id);
      if (found == assets_.end()) return;
      last_ = &found->second;
      last_key_ = found->first;
    }
    const auto day = plain::day_of(date);
    if (!day) return;
    if (rate != last_->rate_text) {
      last_->rate_text = rate;
      last_->rate = plain::number(rate);
    }
    const double value = plain::number(amount) * last_->rate;
    rows_.push_back(
        {static_cast<std::uint32_t>(*day + kDayBase), last_->slot, last_->liability ? -value : value});
  }

  std::vector<plain::TimelinePoint> points() {
    if (rows_.empty()) return {};
    const auto [low, high] = std::minmax_element(
        rows_.begin(), rows_.end(), [](const Entry& a, const Entry& b) { return a.day < b.day; });
    const std::uint32_t base = low->day, span = high->day - base;
    std::vector<Entry> sorted(rows_.size());
    for (unsigned shift = 0; (span >> shift) != 0; shift += 11) {
      std::vector<std::size_t> start((1u << 11) + 1);
      for (const Entry& e : rows_) ++start[((e.day - base) >> shift & 2047) + 1];
      std::partial_sum(start.begin(), start.end(), start.begin());
      for (const Entry& e : rows_) sorted[start[(e.day - base) >> shift & 2047]++] = e;
      rows_.swap(sorted);
    }
    std::vector<std::optional<double>> carried(assets_.size());
    std::vector<plain::TimelinePoint> points;
    double running = 0;
    for (std::size_t i = 0; i < rows_.size();) {
      const std::uint32_t day = rows_[i].day;
      for (; i < rows_.size() && rows_[i].day == day; ++i) {
        auto& slot = carried[rows_[i].slot];
        running += rows_[i].value - slot.value_or(0);
        slot = rows_[i].value;
      }
      points.push_back({plain::text_of(day - kDayBase), running});
    }
    return points;
  }

 private:
  static constexpr std::int64_t kDayBase = 1000000;  // keeps the day numbers before 1970 positive
  struct Facts {
    bool liability = false;
    std::uint32_t slot = 0;
    std::string rate_text;
    double rate = 0;
  };
  struct Entry {
    std::uint32_t day, slot;
    double value;
  };
  std::unordered_map<std::string, Facts, TextHash, std::equal_to<>> assets_;
  Facts* last_ = nullptr;
  std::string_view last_key_;
  std::vector<Entry> rows_;
};

// The rows both timelines read, kept in memory one after another as the engine's pages keep them: the
// assets' (id, nature) and the valuations' (asset_id, snapshot_date, amount, exchange_rate) in the order
// stored.
struct TimelineRows {
  std::string bytes;
  std::vector<std::array<std::string_view, 2>> assets;
  std::vector<std::array<std::string_view, 4>> valuations;
};

template <std::size_t N>
std::vector<std::array<std::pair<std::size_t, std::size_t>, N>> columns_of(plain::Db& db, const char* sql,
                                                                           std::string& bytes) {
  std::vector<std::array<std::pair<std::size_t, std::size_t>, N>> out;
  plain::Stmt s(db, sql);
  while (s.step()) {
    auto& row = out.emplace_back();
    for (std::size_t i = 0; i < N; ++i) {
      const std::string_view text = s.view(static_cast<int>(i));
      row[i] = {bytes.size(), text.size()};
      bytes.append(text);
    }
  }
  return out;
}

TimelineRows timeline_rows(plain::Db& db) {
  TimelineRows out;
  const auto assets = columns_of<2>(db, "SELECT id, nature FROM assets", out.bytes);
  const auto valuations = columns_of<4>(
      db, "SELECT asset_id, snapshot_date, amount, exchange_rate FROM asset_snapshots", out.bytes);
  const auto views = [&](const auto& rows, auto& into) {
    for (const auto& row : rows) {
      auto& viewed = into.emplace_back();
      for (std::size_t i = 0; i < row.size(); ++i)
        viewed[i] = std::string_view(out.bytes).substr(row[i].first, row[i].second);
    }
  };
  views(assets, out.assets);
  views(valuations, out.valuations);
  return out;
}

template <class Sums>
std::vector<plain::TimelinePoint> summed(const TimelineRows& rows) {
  Sums sums;
  for (const auto& [id, nature] : rows.assets) {
    if constexpr (std::is_same_v<Sums, plain::TimelineSums>) {
      sums.add_asset(id, nature == "liability", true);
    } else {
      sums.add_asset(id, nature == "liability");
    }
  }
  for (const auto& [asset, date, amount, rate] : rows.valuations) sums.add_row(asset, date, amount, rate);
  return sums.points();
}

struct ObviousOverview {
  double net_worth = 0;
  std::size_t solved = 0;                                          // assets with a rate of return
  std::map<std::string, std::vector<plain::SparklinePoint>> days;  // every day's net worth, by institution
};

// The overview as first written: each asset's history read whole, dates as text, into rows for its
// rate of return; the window's rows of every asset sorted by date and replayed with each asset's last
// value in a map.
ObviousOverview obvious_overview(plain::Db& db) {
  const std::int64_t today = plain::today();
  const std::string window = plain::text_of(today - 180);
  struct Row {
    std::string date;
    double quantity, price, amount, rate;
  };
  struct WindowRow {
    std::string date, institution, asset;
    bool liability;
    double value;
  };
  std::vector<WindowRow> window_rows;
  ObviousOverview out;
  plain::Stmt assets(db,
                     "SELECT a.id, c.institution_id, a.nature, a.currency, a.current_market_value, a.status "
                     "FROM assets a JOIN asset_categories c ON a.category_id = c.id");
  plain::Stmt history(
      db,
      "SELECT snapshot_date, quantity, unit_price, amount, exchange_rate FROM asset_snapshots "
      "WHERE asset_id = ?1 ORDER BY snapshot_date");
  while (assets.step()) {
    const std::string id = assets.text_at(0), institution = assets.text_at(1);
    const bool liability = assets.text_at(2) == "liability";
    const double market_value = assets.real_at(4);
    std::vector<Row> rows;
    history.text(1, id);
    while (history.step())
      rows.push_back({history.text_at(0), stored_number(history, 1), stored_number(history, 2),
                      stored_number(history, 3), stored_number(history, 4)});
    history.reset();
    std::vector<plain::Flow> flows;
    double previous = 0;
    for (const Row& row : rows) {
      if (std::abs(row.quantity - previous) > 0.0001)
        flows.push_back({*plain::day_of(row.date), row.price * -(row.quantity - previous)});
      previous = row.quantity;
      if (row.date >= window)
        window_rows.push_back({row.date, institution, id, liability, row.amount * row.rate});
    }
    if (rows.empty()) continue;
    if (std::abs(market_value) > 0.0001) flows.push_back({today, market_value});
    out.solved += plain::xirr(flows).has_value();
    const double rate = assets.text_at(3) == "CNY" ? 1 : rows.back().rate;
    if (assets.text_at(5) == "active") out.net_worth += (liability ? -1 : 1) * market_value * rate;
  }
  std::stable_sort(window_rows.begin(), window_rows.end(),
                   [](const WindowRow& a, const WindowRow& b) { return a.date < b.date; });
  std::map<std::string, double> totals, last;
  for (const WindowRow& row : window_rows) {
    double& net_worth = totals[row.institution];
    const auto [at, added] = last.try_emplace(row.asset, 0);
    net_worth += (row.liability ? -1 : 1) * (row.value - at->second);
    at->second = row.value;
    auto& dates = out.days[row.institution];
    if (dates.empty() || dates.back().date != row.date) dates.push_back({row.date, 0});
    dates.back().net_worth = net_worth;
  }
  return out;
}

// The list of valuations as a JSON tree, then its text.
std::string obvious_ledger(plain::Db& db) {
  plain::Stmt s(db,
                "SELECT id, asset_id, snapshot_date, quantity, unit_price, amount, currency, exchange_rate, "
                "note, created_at, updated_at FROM asset_snapshots");
  nlohmann::json list = nlohmann::json::array();
  while (s.step()) {
    nlohmann::json row = nlohmann::json::object();
    for (int i = 0; i < s.columns(); ++i)
      row[sqlite3_column_name(s.get(), i)] = s.is_null(i) ? nlohmann::json() : nlohmann::json(s.text_at(i));
    list.push_back(std::move(row));
  }
  return list.dump();
}

// A column as a JSON value: text as a string, a number as a number, NULL as null.
nlohmann::json obvious_value(const plain::Stmt& s, int i) {
  switch (s.type_at(i)) {
    case SQLITE_NULL:
      return nullptr;
    case SQLITE_INTEGER:
      return s.integer_at(i);
    case SQLITE_FLOAT:
      return s.real_at(i);
    default:
      return s.text_at(i);
  }
}

nlohmann::json obvious_rows(plain::Db& db, const char* sql) {
  plain::Stmt s(db, sql);
  nlohmann::json list = nlohmann::json::array();
  while (s.step()) {
    nlohmann::json row = nlohmann::json::object();
    for (int i = 0; i < s.columns(); ++i) row[sqlite3_column_name(s.get(), i)] = obvious_value(s, i);
    list.push_back(std::move(row));
  }
  return list;
}

// The backup document as a JSON tree of every table, then its text.
std::string obvious_backup(plain::Db& db) {
  db.exec("BEGIN DEFERRED");
  nlohmann::json document = nlohmann::json::object();
  document["version"] = "1.0";
  document["timestamp"] = "2026-01-01T00:00:00+00:00";
  const auto base = obvious_rows(db, "SELECT value FROM app_metadata WHERE key = 'base_currency'");
  document["base_currency"] =
      base.empty() || base[0]["value"].is_null() ? nlohmann::json("CNY") : base[0]["value"];
  document["institutions"] = obvious_rows(db, "SELECT * FROM institutions ORDER BY sort_order, name");
  document["categories"] = obvious_rows(db, "SELECT * FROM asset_categories ORDER BY sort_order, name");
  document["assets"] = obvious_rows(db, "SELECT * FROM assets");
  document["snapshots"] = obvious_rows(db,
                                       "SELECT id, asset_id, snapshot_date, quantity, unit_price, amount, "
                                       "currency, exchange_rate, note, created_at, updated_at FROM "
                                       "asset_snapshots");
  document["life_events"] = obvious_rows(db, "SELECT * FROM life_events ORDER BY event_date");
  db.exec("COMMIT");
  return document.dump();
}

// The write as first written: a statement prepared for each valuation with copies of its texts, then each
// touched asset's history read whole as strings and numbers parsed from copies, its position written
// back.
void obvious_write(plain::Db& db, const std::vector<plain::Valuation>& valuations) {
  db.exec("BEGIN IMMEDIATE");
  std::set<std::string> touched;
  for (const plain::Valuation& v : valuations) {
    sqlite3_stmt* upsert = nullptr;
    sqlite3_prepare_v2(
        db.get(),
        "INSERT INTO asset_snapshots (id, asset_id, snapshot_date, quantity, unit_price, amount, "
        "currency, exchange_rate, note, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, "
        "?7, ?8, NULL, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP) ON CONFLICT(asset_id, snapshot_date) "
        "DO UPDATE SET quantity = excluded.quantity, unit_price = excluded.unit_price, amount = "
        "excluded.amount, currency = excluded.currency, exchange_rate = excluded.exchange_rate, "
        "note = excluded.note, updated_at = CURRENT_TIMESTAMP",
        -1, &upsert, nullptr);
    int i = 0;
    for (const std::string& text :
         {v.id, v.asset_id, v.date, v.quantity, v.unit_price, v.amount, v.currency, v.exchange_rate})
      sqlite3_bind_text(upsert, ++i, text.c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(upsert), SQLITE_DONE);
    sqlite3_finalize(upsert);
    touched.insert(v.asset_id);
  }
  plain::PositionWriter positions(db);
  for (const std::string& id : touched) {
    plain::Stmt status(db, "SELECT status FROM assets WHERE id = ?1");
    status.text(1, id);
    if (!status.step()) continue;
    const bool hidden = status.text_at(0) == "hidden";
    struct Row {
      std::string date;
      double quantity, unit_price;
    };
    std::vector<Row> rows;
    plain::Stmt history(
        db,
        "SELECT snapshot_date, quantity, unit_price FROM asset_snapshots WHERE asset_id = ?1 ORDER BY "
        "snapshot_date ASC");
    history.text(1, id);
    while (history.step())
      rows.push_back({history.text_at(0), stored_number(history, 1), stored_number(history, 2)});
    plain::PositionSums sums;
    for (const Row& row : rows) sums.add(row.date, row.quantity, row.unit_price);
    positions.store(id, hidden, sums);
  }
  db.exec("COMMIT");
}

// Every stored row of the tables an import writes, as text, in a fixed order (without the times the
// database stamps).
std::vector<std::string> stored_rows(plain::Db& db) {
  std::vector<std::string> out;
  for (const char* sql :
       {"SELECT * FROM institutions ORDER BY id", "SELECT * FROM asset_categories ORDER BY id",
        "SELECT id, category_id, name, currency, current_quantity, current_unit_price, current_market_value, "
        "status, tags, nature, liquidity, risk, attributes, adjusted_cost_basis, last_snapshot_value, "
        "last_snapshot_time, latest_snapshot_time, realized_pnl, cumulative_invested, cumulative_withdrawn "
        "FROM assets ORDER BY id",
        "SELECT id, asset_id, snapshot_date, quantity, unit_price, amount, currency, exchange_rate, note "
        "FROM "
        "asset_snapshots ORDER BY id",
        "SELECT * FROM life_events ORDER BY id",
        "SELECT value FROM app_metadata WHERE key = 'base_currency'"}) {
    plain::Stmt s(db, sql);
    while (s.step()) {
      std::string row;
      for (int i = 0; i < s.columns(); ++i) row += (s.is_null(i) ? std::string("NULL") : s.text_at(i)) + "|";
      out.push_back(std::move(row));
    }
  }
  return out;
}

class BaselineReference : public ::testing::Test {
 protected:
  // Enough rows that a round takes milliseconds, beyond the sparkline's 180 days.
  void SetUp() override { dataset_ = bench::fill_portfolio(path(), 40, 1000); }
  std::filesystem::path path() const { return dir_.path() / "portfolio.db"; }

  zantel_test::TempDir dir_;
  bench::PortfolioDataset dataset_;
};

TEST_F(BaselineReference, TimelineIsNoSlowerThanSortingByDateWithAMapOfIds) {
  plain::Db db(path().string());
  const auto ours = plain::timeline(db), obvious = obvious_timeline(db);
  ASSERT_EQ(ours.size(), obvious.size());
  for (std::size_t i = 0; i < ours.size(); ++i) {
    EXPECT_EQ(ours[i].date, obvious[i].date);
    EXPECT_NEAR(ours[i].total, obvious[i].total, 1e-9 * std::abs(obvious[i].total));
  }
  EXPECT_LT(ratio([&] { plain::timeline(db); }, [&] { obvious_timeline(db); }), 1.0);
}

// Both read the same statement's rows, which take most of the time and would hide the difference on a
// busy machine: what they do with the rows is timed alone.
TEST_F(BaselineReference, TimelineSumsNoSlowerThanKeepingEveryRowToSortItByDay) {
  plain::Db db(path().string());
  const TimelineRows rows = timeline_rows(db);
  const auto ours = summed<plain::TimelineSums>(rows), mirrored = summed<MirroredTimeline>(rows);
  EXPECT_EQ(ours.size(), plain::timeline(db).size());
  ASSERT_EQ(ours.size(), mirrored.size());
  for (std::size_t i = 0; i < ours.size(); ++i) {
    EXPECT_EQ(ours[i].date, mirrored[i].date);
    EXPECT_NEAR(ours[i].total, mirrored[i].total, 1e-9 * std::abs(mirrored[i].total));
  }
  EXPECT_LT(ratio([&] { summed<plain::TimelineSums>(rows); }, [&] { summed<MirroredTimeline>(rows); }), 1.0);
}

TEST_F(BaselineReference, OverviewIsNoSlowerThanReadingHistoriesWholeAndSortingTheWindowByDateText) {
  plain::Db db(path().string());
  const auto ours = plain::overview(db);
  const auto obvious = obvious_overview(db);
  EXPECT_NEAR(ours.net_worth, obvious.net_worth, 0.011);
  EXPECT_EQ(
      static_cast<std::size_t>(std::count_if(ours.holdings.begin(), ours.holdings.end(),
                                             [](const plain::Holding& h) { return h.xirr.has_value(); })),
      obvious.solved);
  ASSERT_EQ(ours.sparklines.size(), obvious.days.size());
  for (const auto& [id, days] : obvious.days) {
    // The overview keeps a week's last day of the line.
    const auto& line = ours.sparklines.at(id);
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back().date, days.back().date);
    EXPECT_NEAR(line.back().net_worth, days.back().net_worth, 0.011);
  }
  EXPECT_LT(ratio([&] { plain::overview(db); }, [&] { obvious_overview(db); }), 1.0);
}

TEST_F(BaselineReference, LedgerIsNoSlowerThanAJsonTreeDumped) {
  plain::Db db(path().string());
  EXPECT_EQ(nlohmann::json::parse(plain::ledger(db)), nlohmann::json::parse(obvious_ledger(db)));
  EXPECT_LT(ratio([&] { plain::ledger(db); }, [&] { obvious_ledger(db); }), 1.0);
}

TEST_F(BaselineReference, ExportIsNoSlowerThanAJsonTreeOfEveryTableDumped) {
  plain::Db db(path().string());
  const auto backup = [&] { return plain::backup(db, "1.0", "2026-01-01T00:00:00+00:00"); };
  EXPECT_EQ(nlohmann::json::parse(backup()), nlohmann::json::parse(obvious_backup(db)));
  EXPECT_LT(ratio(backup, [&] { obvious_backup(db); }), 1.0);
}

TEST_F(BaselineReference, WriteIsNoSlowerThanAStatementPerValuationAndHistoriesReadAsStrings) {
  plain::Db db(path().string());
  const auto valuations = bench::todays_valuations(dataset_);
  plain::write_valuations(db, valuations);
  const auto ours = plain::read_positions(db);
  obvious_write(db, valuations);
  const auto obvious = plain::read_positions(db);
  ASSERT_EQ(ours.size(), obvious.size());
  for (std::size_t i = 0; i < ours.size(); ++i) {
    EXPECT_EQ(ours[i].status, obvious[i].status);
    EXPECT_EQ(ours[i].market_value, obvious[i].market_value);
    EXPECT_EQ(ours[i].cost_basis, obvious[i].cost_basis);
    EXPECT_EQ(ours[i].latest_snapshot_time, obvious[i].latest_snapshot_time);
  }
  EXPECT_LT(ratio([&] { plain::write_valuations(db, valuations); }, [&] { obvious_write(db, valuations); }),
            1.0);
}

TEST_F(BaselineReference, ImportIsNoSlowerThanATreeBoundAsCopies) {
  // Each import rewrites the whole file: a smaller portfolio keeps the rounds short.
  const auto small = dir_.path() / "small.db";
  bench::fill_portfolio(small, 20, 300);
  plain::Db db(small.string());
  db.exec("INSERT INTO life_events (id, event_date, title) VALUES ('e1', '2026-01-02', 'Move \"north\"')");
  const std::string document = plain::backup(db, "1.0", "2026-01-01T00:00:00+00:00");
  const auto before = stored_rows(db);
  plain::import_backup(db, document);
  const auto ours = stored_rows(db);
  plain::obvious_import(db, document);
  EXPECT_EQ(ours, stored_rows(db));
  // The positions are recomputed from the same valuations the dataset wrote them from.
  EXPECT_EQ(ours.size(), before.size());
  EXPECT_LT(ratio([&] { plain::import_backup(db, document); }, [&] { plain::obvious_import(db, document); }),
            1.0);
}

}  // namespace
