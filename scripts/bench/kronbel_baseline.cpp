// kronbel's scenarios done with plain SQLite prepared statements over the same dataset, for the ratios
// that scripts/bench/compare_kronbel.py prints. The document is parsed before any timing; the schema
// comes from the library's migrations; foreign keys are on. Prints one JSON object: scenario -> median ms.
//   kronbel_baseline <bench_n.json> <scratch folder> <runs>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "infra/db/db.h"
#include "model/backup_json.h"
#include "model/enums.h"
#include "platform/json/writer.h"
#include "platform/log/log.h"
#include "platform/time/clock.h"
#include "platform/xirr/xirr.h"

namespace {

namespace zl = zantel_lib;

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "kronbel_baseline: %s\n", what.c_str());
  std::exit(1);
}

class Db {
 public:
  explicit Db(const std::filesystem::path& path) {
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
      die("open " + path.string());
    sqlite3_busy_timeout(db_, 5000);
    exec("PRAGMA foreign_keys = ON");
  }
  ~Db() { sqlite3_close_v2(db_); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  void exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) die(sqlite3_errmsg(db_));
  }
  sqlite3* get() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

class Stmt {
 public:
  Stmt(const Db& db, const char* sql) : db_(db.get()) {
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr) != SQLITE_OK) die(sqlite3_errmsg(db_));
  }
  ~Stmt() { sqlite3_finalize(stmt_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  Stmt& text(int i, const std::string& v) {
    sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Stmt& real(int i, double v) {
    sqlite3_bind_double(stmt_, i, v);
    return *this;
  }
  Stmt& integer(int i, std::int64_t v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  Stmt& maybe_text(int i, const std::optional<std::string>& v) { return v ? text(i, *v) : null(i); }
  Stmt& null(int i) {
    sqlite3_bind_null(stmt_, i);
    return *this;
  }
  bool step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) die(sqlite3_errmsg(db_));
    return false;
  }
  void run() {
    while (step()) {
    }
    reset();
  }
  void reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  std::string col_text(int i) const {
    const auto* p = sqlite3_column_text(stmt_, i);
    return p ? std::string(reinterpret_cast<const char*>(p),
                           static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)))
             : std::string();
  }
  double col_real(int i) const { return sqlite3_column_double(stmt_, i); }
  // A column's index by name, looked up once per statement.
  int col(const char* name) const {
    for (int i = 0, n = sqlite3_column_count(stmt_); i < n; ++i)
      if (std::string_view(sqlite3_column_name(stmt_, i)) == name) return i;
    die(std::string("no column ") + name);
  }
  // Reads every column of the row, as the row mappers do.
  void touch_row() const {
    for (int i = 0, n = sqlite3_column_count(stmt_); i < n; ++i) (void)col_text(i);
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

template <class F>
double median_ms(int runs, F&& body) {
  std::vector<double> times;
  for (int r = 0; r < runs; ++r) {
    const auto start = std::chrono::steady_clock::now();
    body();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::ranges::sort(times);
  if (times.empty()) return 0;
  const auto n = times.size();
  return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

std::string tags_text(const std::vector<std::string>& tags) {
  zl::platform::json::Writer w;
  w.begin_array();
  for (const auto& t : tags) w.string(t);
  w.end_array();
  return std::move(w).take();
}

// One transaction: the deletes, every row through one reused statement per table, then each asset's
// position from its valuations.
void import_rows(const std::filesystem::path& path, const zl::model::BackupData& doc) {
  Db db(path);
  db.exec("BEGIN DEFERRED");
  for (const char* sql :
       {"DELETE FROM life_events", "UPDATE app_metadata SET value = NULL WHERE key = 'base_currency'",
        "DELETE FROM asset_snapshots", "DELETE FROM snapshot_records", "DELETE FROM snapshots",
        "DELETE FROM assets", "DELETE FROM asset_categories", "DELETE FROM institutions"})
    db.exec(sql);
  Stmt base(db, "INSERT OR REPLACE INTO app_metadata (key, value) VALUES ('base_currency', ?1)");
  base.maybe_text(1, doc.base_currency).run();
  Stmt inst(db,
            "INSERT INTO institutions (id, name, institution_type, icon, sort_order, is_visible) VALUES (?1, "
            "?2, ?3, ?4, ?5, ?6)");
  for (const auto& i : doc.institutions) {
    inst.text(1, i.id.to_string())
        .text(2, i.name)
        .text(3, std::string(zl::model::to_text(i.institution_type)));
    inst.maybe_text(4, i.icon);
    inst.integer(5, i.sort_order).integer(6, i.is_visible ? 1 : 0).run();
  }
  Stmt cat(db, "INSERT INTO asset_categories (id, institution_id, name, sort_order) VALUES (?1, ?2, ?3, ?4)");
  for (const auto& c : doc.categories)
    cat.text(1, c.id.to_string())
        .text(2, c.institution_id.to_string())
        .text(3, c.name)
        .integer(4, c.sort_order)
        .run();
  Stmt asset(
      db,
      "INSERT INTO assets (id, category_id, name, currency, current_quantity, current_unit_price, "
      "current_market_value, status, tags, nature, liquidity, risk, attributes, adjusted_cost_basis, "
      "last_snapshot_value, last_snapshot_time, latest_snapshot_time, realized_pnl, cumulative_invested, "
      "cumulative_withdrawn) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, "
      "?17, ?18, ?19, ?20)");
  for (const auto& a : doc.assets) {
    asset.text(1, a.id.to_string()).text(2, a.category_id.to_string()).text(3, a.name).text(4, a.currency);
    asset.real(5, a.current_quantity).real(6, a.current_unit_price).real(7, a.current_market_value);
    asset.text(8, std::string(zl::model::to_db_text(a.status))).text(9, tags_text(a.tags));
    asset.text(10, std::string(zl::model::to_db_text(a.nature)))
        .text(11, std::string(zl::model::to_db_text(a.liquidity)))
        .text(12, std::string(zl::model::to_db_text(a.risk)));
    asset.maybe_text(13, a.attributes);
    asset.real(14, a.adjusted_cost_basis);
    a.last_snapshot_value ? asset.real(15, *a.last_snapshot_value) : asset.null(15);
    asset.maybe_text(16, a.last_snapshot_time);
    asset.maybe_text(17, a.latest_snapshot_time);
    asset.real(18, a.realized_pnl).real(19, a.cumulative_invested).real(20, a.cumulative_withdrawn).run();
  }
  Stmt snap(
      db,
      "INSERT INTO asset_snapshots (id, asset_id, snapshot_date, quantity, unit_price, amount, currency, "
      "exchange_rate, note, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
      "CURRENT_TIMESTAMP, CURRENT_TIMESTAMP) ON CONFLICT(asset_id, snapshot_date) DO UPDATE SET "
      "quantity = excluded.quantity, unit_price = excluded.unit_price, amount = excluded.amount, "
      "currency = excluded.currency, exchange_rate = excluded.exchange_rate, note = excluded.note, "
      "updated_at = CURRENT_TIMESTAMP");
  for (const auto& s : doc.snapshots) {
    snap.text(1, s.id.to_string()).text(2, s.asset_id.to_string()).text(3, s.snapshot_date.to_string());
    snap.text(4, s.quantity.to_string()).text(5, s.unit_price.to_string()).text(6, s.amount.to_string());
    snap.text(7, s.currency).text(8, s.exchange_rate.to_string());
    snap.maybe_text(9, s.note).run();
  }
  Stmt event(db,
             "INSERT OR REPLACE INTO life_events (id, event_date, title, description, created_at, "
             "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  for (const auto& e : doc.life_events) {
    event.text(1, e.id.to_string()).text(2, e.event_date.to_string()).text(3, e.title);
    event.maybe_text(4, e.description);
    event.text(5, e.created_at.to_rfc3339_utc_offset()).text(6, e.updated_at.to_rfc3339_utc_offset()).run();
  }
  Stmt history(db,
               "SELECT quantity, unit_price, amount, snapshot_date FROM asset_snapshots WHERE asset_id = ?1 "
               "ORDER BY snapshot_date ASC");
  Stmt position(
      db,
      "UPDATE assets SET current_quantity = ?1, current_unit_price = ?2, current_market_value = ?3, "
      "last_snapshot_value = ?3, latest_snapshot_time = ?4, status = CASE WHEN ?1 <= 0.00001 AND status "
      "= 'active' THEN 'archived' ELSE status END WHERE id = ?5");
  for (const auto& a : doc.assets) {
    const std::string id = a.id.to_string();
    history.text(1, id);
    double quantity = 0, price = 0, value = 0;
    std::string date;
    while (history.step()) {
      quantity = std::strtod(history.col_text(0).c_str(), nullptr);
      price = std::strtod(history.col_text(1).c_str(), nullptr);
      value = std::strtod(history.col_text(2).c_str(), nullptr);
      date = history.col_text(3);
    }
    history.reset();
    position.real(1, quantity).real(2, price).real(3, value).text(4, date).text(5, id).run();
  }
  db.exec("COMMIT");
}

void timeline(const Db& db, const std::unordered_set<std::string>* filter) {
  Stmt rows(db,
            "SELECT s.asset_id, s.snapshot_date, s.amount, s.exchange_rate, a.nature FROM asset_snapshots s "
            "JOIN assets a ON s.asset_id = a.id ORDER BY s.snapshot_date ASC, s.updated_at ASC");
  struct Entry {
    std::string asset;
    double value;
  };
  std::map<std::string, std::vector<Entry>> by_date;
  while (rows.step()) {
    // All five columns are read before the filter, as the scenario reads them.
    std::string id = rows.col_text(0), date = rows.col_text(1), amount = rows.col_text(2),
                rate = rows.col_text(3), nature = rows.col_text(4);
    if (filter && !filter->contains(id)) continue;
    double value = std::strtod(amount.c_str(), nullptr) * std::strtod(rate.c_str(), nullptr);
    if (nature == "liability") value = -value;
    by_date[std::move(date)].push_back({std::move(id), value});
  }
  std::unordered_map<std::string, double> latest;
  std::vector<std::pair<std::string, double>> points;
  for (const auto& [date, entries] : by_date) {
    for (const auto& e : entries) latest[e.asset] = e.value;
    double total = 0;
    for (const auto& [id, v] : latest) total += v;
    points.emplace_back(date, total);
  }
}

void read_all(Stmt& stmt) {
  while (stmt.step()) stmt.touch_row();
  stmt.reset();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) die("usage: kronbel_baseline <bench_n.json> <scratch folder> <runs>");
  zl::platform::log::set_filter(zl::platform::log::Filter::Off);
  std::ifstream in(argv[1], std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto parsed = zl::platform::json::from_text<zl::model::BackupData>(text);
  if (!parsed) die(parsed.error().full());
  const auto& doc = *parsed;
  const int runs = std::atoi(argv[3]);
  std::filesystem::create_directories(argv[2]);
  const auto path = std::filesystem::path(argv[2]) / "baseline.db";
  std::filesystem::remove(path);
  {
    auto connection = zl::infra::db::open_connection(path);
    if (!connection || !zl::infra::db::run_migrations(*connection)) die("schema");
  }
  std::map<std::string, double> medians;
  medians["bulk_import"] = median_ms(runs, [&] { import_rows(path, doc); });
  if (runs == 0) import_rows(path, doc);

  std::vector<std::string> ids;
  {
    Db db(path);
    Stmt s(db, "SELECT id FROM assets ORDER BY id");
    while (s.step()) ids.push_back(s.col_text(0));
  }
  ids.resize(ids.size() - ids.size() / 2);
  const std::unordered_set<std::string> filter(ids.begin(), ids.end());
  std::string range_asset;
  {
    Db db(path);
    Stmt s(db, "SELECT id FROM assets ORDER BY current_market_value DESC LIMIT 1");
    if (s.step()) range_asset = s.col_text(0);
  }

  const auto on_fresh = [&](const char* name, auto body) {
    medians[name] = median_ms(runs, [&] {
      Db db(path);
      body(db);
    });
  };
  on_fresh("report_timeline_full", [&](Db& db) { timeline(db, nullptr); });
  on_fresh("report_timeline_filtered", [&](Db& db) { timeline(db, &filter); });
  on_fresh("report_portfolio_summary", [&](Db& db) {
    Stmt s(db, "SELECT * FROM assets WHERE 1=1 AND status = ?1 ORDER BY current_market_value DESC");
    s.text(1, "active");
    const int value = s.col("current_market_value"), nature = s.col("nature");
    double assets = 0, liabilities = 0;
    while (s.step()) {
      s.touch_row();
      (s.col_text(nature) == "liability" ? liabilities : assets) += s.col_real(value);
    }
  });
  on_fresh("report_timeline_mcp_ranged", [&](Db& db) {
    Stmt s(db,
           "SELECT s.snapshot_date, a.nature, SUM(CAST(s.amount AS REAL) * CAST(s.exchange_rate AS REAL)) as "
           "total_value FROM asset_snapshots s JOIN assets a ON s.asset_id = a.id JOIN asset_categories c ON "
           "a.category_id = c.id WHERE 1=1 AND s.snapshot_date >= ?1 AND s.snapshot_date <= ?2 GROUP BY "
           "s.snapshot_date, a.nature ORDER BY s.snapshot_date ASC");
    s.text(1, "2026-03-01").text(2, "2026-06-30");
    read_all(s);
  });
  for (const auto& [label, keyword] :
       std::vector<std::pair<std::string, std::string>>{{"hit_prefix", "Bench Asset 0001"},
                                                        {"hit_rare", "00042"},
                                                        {"miss", "zzz_no_such_keyword"},
                                                        {"broad", "Bench Asset"}}) {
    medians["search_keyword_" + label] = median_ms(runs, [&] {
      Db db(path);
      Stmt s(db,
             "SELECT * FROM assets WHERE name LIKE ?1 OR tags LIKE ?1 ORDER BY current_market_value DESC");
      s.text(1, "%" + keyword + "%");
      read_all(s);
    });
  }
  on_fresh("search_range_snapshots", [&](Db& db) {
    Stmt s(
        db,
        "SELECT * FROM asset_snapshots WHERE asset_id = ?1 AND snapshot_date >= ?2 AND snapshot_date <= ?3 "
        "ORDER BY snapshot_date ASC");
    s.text(1, range_asset).text(2, "2026-03-01").text(3, "2026-07-01");
    read_all(s);
  });
  medians["asset_tree_fanout"] = median_ms(runs, [&] {
    Db a(path);
    Stmt institutions(a,
                      "SELECT id, name, institution_type, icon, sort_order, is_visible FROM institutions "
                      "ORDER BY sort_order ASC");
    while (institutions.step()) {
      Db b(path);
      Stmt categories(b,
                      "SELECT id, institution_id, name, sort_order FROM asset_categories WHERE "
                      "institution_id = ?1 ORDER BY sort_order ASC");
      categories.text(1, institutions.col_text(0));
      while (categories.step()) {
        Db c(path);
        Stmt assets(c, "SELECT * FROM assets WHERE category_id = ?1");
        const int currency = assets.col("currency");
        Stmt latest(c,
                    "SELECT * FROM asset_snapshots WHERE asset_id = ?1 ORDER BY snapshot_date DESC LIMIT 1");
        const int rate = latest.col("exchange_rate");
        assets.text(1, categories.col_text(0));
        while (assets.step()) {
          assets.touch_row();
          if (assets.col_text(currency) == "USD") continue;
          latest.text(1, assets.col_text(0));
          if (latest.step()) (void)std::strtod(latest.col_text(rate).c_str(), nullptr);
          latest.reset();
        }
      }
    }
  });
  on_fresh("xirr_all_assets", [&](Db& db) {
    Stmt all(db, "SELECT * FROM assets");
    Stmt one(db, "SELECT * FROM assets WHERE id = ?1");
    Stmt history(db, "SELECT * FROM asset_snapshots WHERE asset_id = ?1 ORDER BY snapshot_date DESC");
    const auto today = zl::platform::time::today_local();
    const int value = one.col("current_market_value"), date_at = history.col("snapshot_date"),
              quantity_at = history.col("quantity"), price_at = history.col("unit_price");
    while (all.step()) {
      const std::string id = all.col_text(0);
      one.text(1, id);
      if (!one.step()) continue;
      one.touch_row();
      const double current = one.col_real(value);
      one.reset();
      history.text(1, id);
      std::vector<std::pair<std::string, std::pair<double, double>>> rows;
      while (history.step())
        rows.push_back({history.col_text(date_at),
                        {std::strtod(history.col_text(quantity_at).c_str(), nullptr),
                         std::strtod(history.col_text(price_at).c_str(), nullptr)}});
      history.reset();
      std::ranges::reverse(rows);
      std::vector<zl::platform::xirr::CashFlow> flows;
      double previous = 0;
      for (const auto& [date, qp] : rows) {
        if (std::abs(qp.first - previous) > 0.0001) {
          auto day = zl::platform::time::Date::parse(date);
          if (day) flows.push_back({*day, -(qp.first - previous) * qp.second});
        }
        previous = qp.first;
      }
      if (std::abs(current) > 0.0001) flows.push_back({today, current});
      if (flows.size() >= 2) (void)zl::platform::xirr::xirr(flows);
    }
  });
  std::filesystem::remove(path);

  zl::platform::json::Writer w;
  w.begin_object();
  for (const auto& [name, ms] : medians) {
    w.key(name);
    w.number(ms);
  }
  w.end_object();
  std::printf("%s\n", w.text().c_str());
}
