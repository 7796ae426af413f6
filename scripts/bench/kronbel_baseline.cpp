// kronbel's scenarios as a plain libsqlite3 program computes them, over the same dataset, one round per
// call: the import (a copy of the document text, then plain_import.h's restore), and the reads on a
// database of the whole dataset. Prints one JSON object: scenario -> {"ms": time, "sanity": the figures
// kronbel reports}. Nothing of the product: the schema comes from an empty database that bench_schema
// wrote.
//   kronbel_baseline <bench_n.json> <empty schema database> <scratch folder> [scenario group [plain|obvious]]
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "obvious_import.h"
#include "plain_finance.h"
#include "plain_import.h"
#include "plain_sqlite.h"
#include "plain_timeline.h"
#include "rounds.h"

namespace {

using plain::Db;
using plain::Stmt;

struct Result {
  double ms = 0;
  std::string sanity = "{}";
};
std::map<std::string, Result> results;

std::string sanity(std::initializer_list<std::pair<const char*, double>> members) {
  std::string out = "{";
  for (const auto& [name, value] : members) {
    if (out.size() > 1) out += ",";
    char number[64];
    std::snprintf(number, sizeof number, "%.17g", value);
    out += std::string("\"") + name + "\":" + number;
  }
  return out + "}";
}

// The variant the baseline is checked against (kronbel_check.py): the import through a JSON tree with
// copies bound, rows read column by column into strings, the timeline keyed by id texts.
bool obvious = false;
// The check compares the two in this thread's CPU time, which other processes on the machine do not
// stretch; kronbel's rows compare elapsed time, as kronbel reports it.
bool cpu_time = false;

template <class Body>
double ms_of(Body&& body) {
  if (!cpu_time) return bench::time_ms(body);
  const auto now = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
  };
  const double start = now();
  body();
  return now() - start;
}

// As the product's import gets it: a copy of the text, then the restore on a connection of its own.
void import(const std::string& path, const std::string& text) {
  const std::string copy = text;
  Db db(path);
  obvious ? plain::obvious_import(db, copy) : plain::import_backup(db, copy);
}

// One row taken whole, as a program that keeps nothing of it: each column as it is stored (the obvious
// variant: each as a text copy, in a vector of its own).
void read_row(const Stmt& stmt) {
  if (obvious) {
    std::vector<std::string> texts;
    for (int i = 0, n = stmt.columns(); i < n; ++i) texts.push_back(stmt.text_at(i));
    return;
  }
  for (int i = 0, n = stmt.columns(); i < n; ++i) stmt.read_as_stored(i);
}

std::int64_t count(const std::string& path, const char* table) {
  Db db(path);
  Stmt s(db, (std::string("SELECT COUNT(*) FROM ") + table).c_str());
  s.step();
  return s.integer_at(0);
}

// The obvious timeline: each row's texts copied, each asset's latest value in a map by its id.
std::size_t obvious_timeline(const Db& db, const std::unordered_set<std::int64_t>* filter) {
  Stmt rows(
      db,
      "SELECT a.rowid, a.id, s.snapshot_date, s.amount, s.exchange_rate, a.nature FROM asset_snapshots s "
      "JOIN assets a ON s.asset_id = a.id ORDER BY s.snapshot_date ASC, s.updated_at ASC");
  std::map<std::string, double> latest;
  std::vector<std::pair<std::string, double>> points;
  double total = 0;
  while (rows.step()) {
    if (filter && !filter->contains(rows.integer_at(0))) continue;
    double value = std::stod(rows.text_at(3)) * std::stod(rows.text_at(4));
    if (rows.text_at(5) == "liability") value = -value;
    double& slot = latest[rows.text_at(1)];
    total += value - slot;
    slot = value;
    const std::string date = rows.text_at(2);
    if (points.empty() || points.back().first != date) points.push_back({date, 0});
    points.back().second = total;
  }
  return points.size();
}

// The timeline from the one statement kronbel is held to, which joins every valuation to its asset and
// sorts them all by date: what that statement costs, apart from the rest of the work, as a plain program
// spends it stepping through the rows, each asset's latest value kept in a map by its id.
std::vector<std::pair<std::string, double>> timeline_by_date(Db& db) {
  // The engine's own page cache, as kronbel's connection keeps it: a larger one is memory to fault in.
  db.exec("PRAGMA cache_size = -2000");
  Stmt rows(db,
            "SELECT s.asset_id, s.snapshot_date, s.amount, s.exchange_rate, a.nature\n"
            "         FROM asset_snapshots s\n"
            "         JOIN assets a ON s.asset_id = a.id\n"
            "         ORDER BY s.snapshot_date ASC, s.updated_at ASC");
  struct ById : std::hash<std::string_view> {
    using is_transparent = void;
  };
  std::unordered_map<std::string, double, ById, std::equal_to<>> latest;
  std::vector<std::pair<std::string, double>> points;
  double total = 0;
  while (rows.step()) {
    double value = plain::number(rows.view(2)) * plain::number(rows.view(3));
    if (rows.view(4) == "liability") value = -value;
    auto at = latest.find(rows.view(0));
    if (at == latest.end()) at = latest.emplace(rows.view(0), 0.0).first;
    double& slot = at->second;
    total += value - slot;
    slot = value;
    if (points.empty() || points.back().first != rows.view(1)) points.emplace_back(rows.view(1), 0.0);
    points.back().second = total;
  }
  return points;
}

// kronbel's timeline: the latest value of every asset summed on each date (plain_portfolio.h); the
// assets by their row numbers, the filter a set of them.
std::size_t timeline_points(Db& db, const std::unordered_set<std::int64_t>* filter) {
  return obvious ? obvious_timeline(db, filter) : plain::timeline(db, filter).size();
}

std::size_t rows_of(Stmt& stmt) {
  std::size_t n = 0;
  while (stmt.step()) {
    read_row(stmt);
    ++n;
  }
  stmt.reset();
  return n;
}

template <class Body>
void timed(const char* name, Body&& body) {
  Result r;
  r.ms = ms_of([&] { r.sanity = body(); });
  results[name] = r;
}

// The set-up reads each scenario takes untimed, where kronbel takes them: just before their scenario, so
// that neither side finds pages warmed by a read the other does not make.
std::unordered_set<std::int64_t> first_half_of_assets(const std::string& path) {
  Db db(path);
  std::vector<std::int64_t> ids;
  Stmt s(db, "SELECT rowid FROM assets ORDER BY id");
  while (s.step()) ids.push_back(s.integer_at(0));
  ids.resize(ids.size() - ids.size() / 2);
  return {ids.begin(), ids.end()};
}

std::string range_asset_of(const std::string& path) {
  Db db(path);
  Stmt top(db, "SELECT id FROM assets ORDER BY current_market_value DESC LIMIT 1");
  return top.step() ? top.text_at(0) : std::string();
}

void reads(const std::string& path, const std::string& group) {
  const auto on_fresh = [&](const char* name, auto body) {
    Db db(path);
    timed(name, [&] { return body(db); });
  };
  if (group == "timeline") {
    on_fresh("report_timeline_full", [&](Db& db) {
      return sanity({{"points", double(timeline_points(db, nullptr))}});
    });
    on_fresh("report_timeline_full, by its statement", [&](Db& db) {
      return sanity({{"points", double(timeline_by_date(db).size())}});
    });
    const auto filter = first_half_of_assets(path);
    on_fresh("report_timeline_filtered", [&](Db& db) {
      timeline_points(db, &filter);
      return std::string("{}");
    });
    // The MCP summary: totals, and the count and sum of each nature, liquidity, risk and currency, highest
    // sum first, with the newest valuation date. The scenario lists the active assets whole first, so
    // every column of an MCP asset row is read here too (and, as in the asset tree, kept by nobody).
    on_fresh("report_portfolio_summary", [&](Db& db) {
      Stmt s(db,
             "SELECT nature, liquidity, risk, currency, current_market_value, latest_snapshot_time, tags, "
             "attributes, adjusted_cost_basis, status, id, category_id, name, current_quantity, "
             "current_unit_price, last_snapshot_value, last_snapshot_time, created_at FROM assets WHERE "
             "status = 'active'");
      double assets = 0, liabilities = 0;
      std::map<std::string, std::pair<int, double>, std::less<>> groups[4];
      std::string latest;
      while (s.step()) {
        read_row(s);
        const double value = s.real_at(4);
        (s.view(0) == "asset" ? assets : liabilities) += value;
        for (int g = 0; g < 4; ++g) {
          auto at = groups[g].find(s.view(g));
          if (at == groups[g].end()) at = groups[g].emplace(s.view(g), std::pair{0, 0.0}).first;
          ++at->second.first;
          at->second.second += value;
        }
        if (s.view(5) > latest) latest = s.view(5);
      }
      for (const auto& table : groups) {
        std::vector<std::pair<double, std::string_view>> by_total;
        for (const auto& [key, group] : table) by_total.emplace_back(group.second, key);
        std::stable_sort(by_total.begin(), by_total.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
      }
      const auto r2 = [](double x) { return std::round(x * 100.0) / 100.0; };
      return sanity({{"net_worth", r2(assets - liabilities)},
                     {"total_assets", r2(assets)},
                     {"total_liabilities", r2(liabilities)}});
    });
    // The MCP server's monthly net worth over a range: both sides' timelines from one read.
    on_fresh("report_timeline_mcp_ranged", [&](Db& db) {
      plain::monthly_net_worth(db, "2026-03-01", "2026-06-30");
      return std::string("{}");
    });
  } else if (group == "search") {
    for (const auto& [label, keyword] :
         std::vector<std::pair<std::string, std::string>>{{"hit_prefix", "Bench Asset 0001"},
                                                          {"hit_rare", "00042"},
                                                          {"miss", "zzz_no_such_keyword"},
                                                          {"broad", "Bench Asset"}}) {
      on_fresh(("search_keyword_" + label).c_str(), [&](Db& db) {
        Stmt s(db,
               "SELECT * FROM assets WHERE name LIKE ?1 OR tags LIKE ?1 ORDER BY current_market_value DESC");
        const std::string pattern = "%" + keyword + "%";
        s.text(1, pattern);
        return sanity({{"hits", double(rows_of(s))}});
      });
    }
    const std::string range_asset = range_asset_of(path);
    on_fresh("search_range_snapshots", [&](Db& db) {
      Stmt s(
          db,
          "SELECT * FROM asset_snapshots WHERE asset_id = ?1 AND snapshot_date >= ?2 AND snapshot_date <= ?3 "
          "ORDER BY snapshot_date ASC");
      s.text(1, range_asset).text(2, "2026-03-01").text(3, "2026-07-01");
      return sanity({{"rows", double(rows_of(s))}});
    });
  } else if (group == "asset_tree") {
    timed("asset_tree_fanout", [&] {
      std::size_t calls = 1, seen = 0;
      Db a(path);
      Stmt institutions(a, "SELECT id FROM institutions ORDER BY sort_order ASC");
      while (institutions.step()) {
        ++calls;
        Db b(path);
        Stmt categories(b,
                        "SELECT id FROM asset_categories WHERE institution_id = ?1 ORDER BY sort_order ASC");
        categories.text(1, institutions.view(0));
        while (categories.step()) {
          ++calls;
          Db c(path);
          Stmt assets(c, "SELECT * FROM assets WHERE category_id = ?1");
          const int id = assets.col("id"), currency = assets.col("currency");
          Stmt latest(c,
                      "SELECT exchange_rate FROM asset_snapshots WHERE asset_id = ?1 ORDER BY snapshot_date "
                      "DESC LIMIT 1");
          assets.text(1, categories.view(0));
          while (assets.step()) {
            ++seen;
            read_row(assets);
            if (assets.view(currency) == "USD") continue;
            latest.text(1, assets.view(id));
            if (latest.step()) (void)plain::number(latest.view(0));
            latest.reset();
          }
        }
      }
      return sanity({{"ipc_calls", double(calls)}, {"total_assets_seen", double(seen)}});
    });
  } else if (group == "xirr") {
    on_fresh("xirr_all_assets", [&](Db& db) {
      Stmt all(db, "SELECT id, current_market_value FROM assets");
      // In date order, which the (asset_id, snapshot_date) key gives without a sort.
      Stmt history(
          db,
          "SELECT snapshot_date, quantity, unit_price FROM asset_snapshots WHERE asset_id = ?1 ORDER BY "
          "snapshot_date");
      const std::int64_t today = plain::today();
      std::size_t assets = 0, solved = 0;
      std::vector<plain::Flow> flows;
      while (all.step()) {
        ++assets;
        const double current = all.real_at(1);
        history.text(1, all.view(0));
        flows.clear();
        bool bad = false;
        double previous = 0;
        while (history.step()) {
          const auto day = plain::day_of(history.view(0));
          bad |= !day;
          const double quantity = plain::number(history.view(1));
          if (std::abs(quantity - previous) > 0.0001)
            flows.push_back({day.value_or(0), -(quantity - previous) * plain::number(history.view(2))});
          previous = quantity;
        }
        history.reset();
        if (bad) continue;
        if (std::abs(current) > 0.0001) flows.push_back({today, current});
        solved += plain::xirr(flows).has_value();
      }
      return sanity({{"assets", double(assets)}, {"xirr_solved", double(solved)}});
    });
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 6)
    plain::die(
        "usage: kronbel_baseline <bench_n.json> <empty schema database> <scratch folder> [group "
        "[plain|obvious]]");
  // The engine keeps no allocation statistics, which cost a lock on every allocation, as zantel has it.
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  // "plain" or "obvious": the variant, timed in CPU time.
  cpu_time = argc == 6;
  obvious = cpu_time && std::string_view(argv[5]) == "obvious";
  std::ifstream in(argv[1], std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string group = argc >= 5 ? argv[4] : "";
  std::filesystem::create_directories(argv[3]);
  const std::string path = (std::filesystem::path(argv[3]) / "baseline.db").string();
  std::filesystem::copy_file(argv[2], path, std::filesystem::copy_options::overwrite_existing);
  if (group.empty() || group == "import") {
    Result r;
    r.ms = ms_of([&] { import(path, text); });
    r.sanity = sanity({{"imported_assets", double(count(path, "assets"))},
                       {"imported_snapshots", double(count(path, "asset_snapshots"))}});
    results["bulk_import"] = r;
  } else {
    import(path, text);
  }
  for (const char* g : {"timeline", "search", "asset_tree", "xirr"})
    if (group.empty() || group == g) reads(path, g);
  std::filesystem::remove(path);
  std::string out = "{";
  for (const auto& [name, r] : results) {
    if (out.size() > 1) out += ",";
    char ms[64];
    std::snprintf(ms, sizeof ms, "%.6f", r.ms);
    out += "\"" + name + "\":{\"ms\":" + ms + ",\"sanity\":" + r.sanity + "}";
  }
  std::printf("%s}\n", out.c_str());
}
