// The portfolio reads and writes against plain SQLite over the same rows, in the same run, at 1k, 10k,
// 100k and 1M valuations (200 assets): the overview, the wealth timeline with shared and with staggered
// dates, the adjustment session, the repository upsert, and the frame of a small command. Each is timed
// cold (the first call on a fresh connection) and warm (the median of further calls), with the heap peak
// the call adds, and the warm ratio is printed beside its target.
//   portfolio_bench [--max-valuations N] [--warm N] [--size 1k|10k|100k|1M] [--only reads|writes|frame]
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "infra/db/connection_lease.h"
#include "infra/db/db.h"
#include "infra/db/transaction.h"
#include "infra/repo/asset_repo.h"
#include "infra/repo/snapshot_repo.h"
#include "platform/log/log.h"
#include "platform/time/clock.h"
#include "platform/uuid/uuid.h"
#include "service/adjustment_session.h"
#include "service/analytics_service.h"
#include "service/portfolio.h"
#include "service/snapshot_service.h"

// The heap in use and its peak since the last reset, counted at every C++ allocation.
namespace {
std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};

void* counted(std::size_t size) {
  void* block = std::malloc(size + sizeof(std::max_align_t));
  if (block == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(block) = size;
  const std::size_t live = g_live.fetch_add(size) + size;
  std::size_t peak = g_peak.load();
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
  return static_cast<char*>(block) + sizeof(std::max_align_t);
}
void uncounted(void* p) {
  if (p == nullptr) return;
  void* block = static_cast<char*>(p) - sizeof(std::max_align_t);
  g_live.fetch_sub(*static_cast<std::size_t*>(block));
  std::free(block);
}
}  // namespace

void* operator new(std::size_t size) {
  return counted(size);
}
void* operator new[](std::size_t size) {
  return counted(size);
}
void operator delete(void* p) noexcept {
  uncounted(p);
}
void operator delete[](void* p) noexcept {
  uncounted(p);
}
void operator delete(void* p, std::size_t) noexcept {
  uncounted(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  uncounted(p);
}

namespace {

namespace zl = zantel_lib;
using zl::infra::db::Connection;
using zl::platform::Decimal;
using zl::platform::time::Date;
using zl::platform::uuid::Uuid;
using Clock = std::chrono::steady_clock;

constexpr int kAssets = 200;

Decimal dec(const std::string& text) {
  return *Decimal::parse(text);
}

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "portfolio_bench: %s failed\n", what);
    std::exit(1);
  }
}

// One measured call: its time and the heap (C++ and SQLite) it added at its peak.
struct Sample {
  double ms = 0;
  double peak_mb = 0;
};

Sample measure(const std::function<void()>& call) {
  const std::size_t before = g_live.load();
  g_peak.store(before);
  sqlite3_int64 sqlite_now = 0, sqlite_peak = 0;
  sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &sqlite_now, &sqlite_peak, 1);
  const auto start = Clock::now();
  call();
  const auto end = Clock::now();
  sqlite3_int64 sqlite_after = 0, sqlite_after_peak = 0;
  sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &sqlite_after, &sqlite_after_peak, 0);
  const double heap = static_cast<double>(g_peak.load() - before);
  const double engine = static_cast<double>(std::max<sqlite3_int64>(0, sqlite_after_peak - sqlite_now));
  return {std::chrono::duration<double, std::milli>(end - start).count(), (heap + engine) / 1e6};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Cold: the first call after `fresh` (a new connection); warm: the median of `warm` calls after it.
struct Timing {
  double cold_ms = 0;
  double warm_ms = 0;
  double peak_mb = 0;
};

Timing run(int warm, const std::function<void()>& fresh, const std::function<void()>& call,
           const std::function<void()>& reset = {}) {
  fresh();
  Timing t;
  const Sample cold = measure(call);
  t.cold_ms = cold.ms;
  t.peak_mb = cold.peak_mb;
  std::vector<double> times;
  for (int i = 0; i < warm; ++i) {
    if (reset) reset();
    const Sample s = measure(call);
    times.push_back(s.ms);
    t.peak_mb = std::max(t.peak_mb, s.peak_mb);
  }
  t.warm_ms = median(times);
  return t;
}

void report(const char* size, const char* what, const Timing& product, const Timing& plain, double target) {
  const double ratio = product.warm_ms / plain.warm_ms;
  std::printf("%-5s %-24s %9.2f %9.2f %9.2f %9.2f %7.2fx %5.1fx %-6s %8.1f %8.1f\n", size, what,
              product.cold_ms, product.warm_ms, plain.cold_ms, plain.warm_ms, ratio, target,
              ratio <= target ? "ok" : "MISSED", product.peak_mb, plain.peak_mb);
  std::fflush(stdout);
}

class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/zantel-bench-XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::filesystem::path operator/(const char* name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

Connection open(const std::filesystem::path& path) {
  auto connection = zl::infra::db::open_connection(path);
  check(connection.has_value(), "open");
  return std::move(*connection);
}

// Two institutions of two categories each and 200 assets with no valuations, every fifth in USD and every
// tenth a liability.
std::vector<Uuid> create_assets(Connection& db) {
  namespace repo = zl::infra::repo::asset_repo;
  std::vector<Uuid> assets;
  auto tx = zl::infra::db::Transaction::begin(db);
  check(tx.has_value(), "begin");
  for (int i = 0; i < 2; ++i) {
    zl::model::Institution institution;
    institution.id = Uuid::new_v4();
    institution.name = "Institution " + std::to_string(i);
    check(repo::create_institution(db, institution).has_value(), "institution");
    for (int c = 0; c < 2; ++c) {
      zl::model::AssetCategory category;
      category.id = Uuid::new_v4();
      category.institution_id = institution.id;
      category.name = "Category " + std::to_string(c);
      check(repo::create_category(db, category).has_value(), "category");
      for (int a = 0; a < kAssets / 4; ++a) {
        zl::model::Asset asset;
        asset.id = Uuid::new_v4();
        asset.category_id = category.id;
        asset.name = "Asset " + std::to_string(assets.size());
        asset.currency = assets.size() % 5 == 0 ? "USD" : "CNY";
        asset.nature =
            assets.size() % 10 == 0 ? zl::model::AssetNature::Liability : zl::model::AssetNature::Asset;
        check(repo::create_asset(db, asset).has_value(), "asset");
        assets.push_back(asset.id);
      }
    }
  }
  check(tx->commit().has_value(), "commit");
  return assets;
}

// The v-th of an asset's valuations; the quantity changes now and then, so the cash flows and the XIRR
// have work to do. Shared dates: consecutive days up to today, the same for every asset. Staggered: each
// asset on days of its own, so no two assets share a date.
zl::service::snapshot_service::Valuation valuation(const Uuid& asset, int index, int v, int per_asset,
                                                   bool staggered, const Date& today) {
  zl::service::snapshot_service::Valuation out;
  out.asset_id = asset;
  out.snapshot_date = staggered
                          ? today.add_days(-static_cast<std::int64_t>(per_asset - 1 - v) * kAssets - index)
                          : today.add_days(v - per_asset + 1);
  out.quantity = dec(std::to_string(10 + v / 50));
  out.unit_price = dec(std::to_string(100 + (v * 7 + index) % 40) + ".25");
  out.currency = index % 5 == 0 ? "USD" : "CNY";
  out.exchange_rate = dec(index % 5 == 0 ? "7.1" : "1");
  return out;
}

zl::model::AssetSnapshot as_record(const zl::service::snapshot_service::Valuation& v) {
  return *zl::service::snapshot_service::to_record(v);
}

// A database of `per_asset` valuations for each asset, written through the repository in one transaction,
// each position recomputed once.
void fill(const std::filesystem::path& path, int per_asset, bool staggered) {
  check(zl::infra::db::init_db(path).has_value(), "init_db");
  auto db = open(path);
  const auto assets = create_assets(db);
  const Date today = zl::platform::time::today_local();
  auto tx = zl::infra::db::Transaction::begin(db);
  check(tx.has_value(), "begin");
  for (int i = 0; i < kAssets; ++i) {
    for (int v = 0; v < per_asset; ++v) {
      const auto record = as_record(valuation(assets[i], i, v, per_asset, staggered, today));
      check(zl::infra::repo::snapshot_repo::upsert_asset_snapshot(db, record).has_value(), "valuation");
    }
    check(zl::service::snapshot_service::recompute_asset_position(db, assets[i]).has_value(), "position");
  }
  check(tx->commit().has_value(), "commit");
}

// Steps through a statement reading every column as the product does (texts, or a number), so the
// baseline pays for the same rows and the same conversions out of SQLite.
std::size_t read_all(Connection& db, std::string_view sql,
                     std::initializer_list<zl::infra::db::Param> params) {
  auto stmt = db.prepare(sql);
  check(stmt.has_value(), "prepare");
  int i = 1;
  for (const auto& p : params) check(stmt->bind(i++, p).has_value(), "bind");
  std::size_t bytes = 0;
  while (*stmt->step()) {
    const auto row = stmt->row();
    for (int c = 0; c < row.column_count(); ++c) {
      if (row.type(c) == zl::infra::db::ValueType::Text) {
        bytes += row.get_text(c)->size();
      } else {
        bytes += static_cast<std::size_t>(row.get_double(c).value_or(0));
      }
    }
  }
  return bytes;
}

// The rows the overview reads: every asset, each asset's valuations (one statement, rebound per asset)
// and the sparkline window.
void overview_plain_sql(Connection& db) {
  const auto window = zl::platform::time::today_local().add_days(-180).to_string();
  std::size_t bytes = read_all(db, "SELECT * FROM institutions ORDER BY sort_order ASC", {});
  bytes += read_all(db, "SELECT * FROM asset_categories ORDER BY sort_order ASC", {});
  std::vector<std::string> ids;
  {
    auto assets = db.prepare("SELECT * FROM assets WHERE 1=1 ORDER BY current_market_value DESC");
    check(assets.has_value(), "prepare");
    while (*assets->step()) {
      const auto row = assets->row();
      ids.push_back(*row.get_text(0));
      for (int c = 1; c < row.column_count(); ++c)
        if (row.type(c) == zl::infra::db::ValueType::Text) bytes += row.get_text(c)->size();
    }
  }
  auto snapshots = db.prepare("SELECT * FROM asset_snapshots WHERE asset_id = ?1 ORDER BY snapshot_date ASC");
  check(snapshots.has_value(), "prepare");
  for (const auto& id : ids) {
    check(snapshots->reset().has_value(), "reset");
    check(snapshots->bind(1, id).has_value(), "bind");
    while (*snapshots->step()) {
      const auto row = snapshots->row();
      for (int c = 0; c < 11; ++c)
        if (row.type(c) == zl::infra::db::ValueType::Text) bytes += row.get_text(c)->size();
    }
  }
  bytes += read_all(db,
                    "SELECT s.asset_id, s.snapshot_date, CAST(s.amount AS REAL) * CAST(s.exchange_rate AS "
                    "REAL), a.nature FROM asset_snapshots s JOIN assets a ON s.asset_id = a.id WHERE "
                    "s.snapshot_date >= ?1 ORDER BY s.snapshot_date ASC",
                    {window});
  check(bytes > 0, "plain overview");
}

constexpr std::string_view kTimelineRows =
    "SELECT s.asset_id, s.snapshot_date, s.amount, s.exchange_rate, a.nature FROM asset_snapshots s "
    "JOIN assets a ON s.asset_id = a.id";

void bench_reads(const char* size, const std::filesystem::path& shared,
                 const std::filesystem::path& staggered, int warm) {
  std::optional<Connection> db;
  const auto fresh = [&](const std::filesystem::path& path) { return [&, path] { db.emplace(open(path)); }; };
  const auto overview = run(warm, fresh(shared), [&] {
    check(zl::service::portfolio::compute_portfolio_overview(*db, 14).has_value(), "overview");
  });
  const auto overview_plain = run(warm, fresh(shared), [&] { overview_plain_sql(*db); });
  report(size, "overview", overview, overview_plain, 1.3);

  const auto timeline_call = [&] {
    check(zl::service::analytics_service::get_wealth_timeline(*db, std::nullopt).has_value(), "timeline");
  };
  const auto timeline_plain = [&] { check(read_all(*db, kTimelineRows, {}) > 0, "plain timeline"); };
  report(size, "timeline, shared dates", run(warm, fresh(shared), timeline_call),
         run(warm, fresh(shared), timeline_plain), 1.2);
  report(size, "timeline, staggered", run(warm, fresh(staggered), timeline_call),
         run(warm, fresh(staggered), timeline_plain), 1.2);
}

// The reused prepared upsert the repository is measured against: the same text and the same bound texts.
constexpr std::string_view kPlainUpsert =
    "INSERT INTO asset_snapshots (id, asset_id, snapshot_date, quantity, unit_price, amount, currency, "
    "exchange_rate, note, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
    "CURRENT_TIMESTAMP, CURRENT_TIMESTAMP) ON CONFLICT(asset_id, snapshot_date) DO UPDATE SET quantity = "
    "excluded.quantity, unit_price = excluded.unit_price, amount = excluded.amount, currency = "
    "excluded.currency, exchange_rate = excluded.exchange_rate, note = excluded.note, updated_at = "
    "CURRENT_TIMESTAMP";

void plain_upserts(Connection& db, const std::vector<zl::service::snapshot_service::Valuation>& valuations) {
  auto upsert = db.prepare(kPlainUpsert);
  check(upsert.has_value(), "prepare");
  for (const auto& v : valuations) {
    const auto r = as_record(v);
    check(upsert
              ->bind_all({r.id.to_string(), r.asset_id.to_string(), r.snapshot_date.to_string(),
                          r.quantity.to_string(), r.unit_price.to_string(), r.amount.to_string(), r.currency,
                          r.exchange_rate.to_string(), r.note})
              .has_value(),
          "bind");
    check(upsert->step().has_value(), "step");
    check(upsert->reset().has_value(), "reset");
  }
}

void bench_writes(const char* size, const std::filesystem::path& empty, int per_asset, int warm) {
  std::vector<Uuid> assets;
  {
    auto db = open(empty);
    assets = *db.query_rows("SELECT id FROM assets ORDER BY name", {},
                            [](const zl::infra::db::Row& row) { return Uuid::parse(*row.get_text(0)); });
  }
  const Date today = zl::platform::time::today_local();
  std::vector<zl::service::snapshot_service::Valuation> valuations;
  valuations.reserve(static_cast<std::size_t>(per_asset) * kAssets);
  // Asset by asset, in date order, as a session of many assets is entered.
  for (int i = 0; i < kAssets; ++i)
    for (int v = 0; v < per_asset; ++v)
      valuations.push_back(valuation(assets[i], i, v, per_asset, false, today));

  std::optional<Connection> db;
  const auto fresh = [&] { db.emplace(open(empty)); };
  const auto clear = [&] { check(db->execute("DELETE FROM asset_snapshots").has_value(), "clear"); };
  const auto in_one_transaction = [&](const std::function<void()>& body) {
    auto tx = zl::infra::db::Transaction::begin(*db);
    check(tx.has_value(), "begin");
    body();
    check(tx->commit().has_value(), "commit");
  };

  const auto session = run(
      warm, fresh,
      [&] {
        check(zl::service::snapshot_service::submit_adjustment_session(*db, valuations, std::nullopt)
                  .has_value(),
              "session");
      },
      clear);
  clear();
  const auto session_plain = run(
      warm, fresh,
      [&] {
        in_one_transaction([&] {
          plain_upserts(*db, valuations);
          for (const auto& id : assets)
            check(zl::service::snapshot_service::recompute_asset_position(*db, id).has_value(), "position");
        });
      },
      clear);
  clear();
  report(size, "adjustment session", session, session_plain, 2.0);

  const auto upsert = run(
      warm, fresh,
      [&] {
        in_one_transaction([&] {
          for (const auto& v : valuations)
            check(zl::infra::repo::snapshot_repo::upsert_asset_snapshot(*db, as_record(v)).has_value(),
                  "upsert");
        });
      },
      clear);
  clear();
  const auto upsert_plain = run(
      warm, fresh, [&] { in_one_transaction([&] { plain_upserts(*db, valuations); }); }, clear);
  clear();
  report(size, "repository upsert", upsert, upsert_plain, 1.3);
}

// The database part of a command's frame around a small overview: the connection the frame leases (the
// thread's kept one, checked to be sound and on the same file), against the body alone on a connection
// held throughout, and beside a connection opened and closed per call (the frame before leases).
void bench_frame(const std::filesystem::path& small) {
  constexpr int kCalls = 300;
  auto kept = open(small);
  const auto overview = [](Connection& db) {
    check(zl::service::portfolio::compute_portfolio_overview(db, 14).has_value(), "overview");
  };
  std::vector<double> body, leased, opened, open_close;
  for (int i = 0; i < kCalls; ++i) {
    body.push_back(measure([&] { overview(kept); }).ms);
    leased.push_back(measure([&] {
                       auto lease = zl::infra::db::lease_connection(small);
                       check(lease.has_value(), "lease");
                       overview(*lease);
                     }).ms);
    opened.push_back(measure([&] {
                       auto db = open(small);
                       overview(db);
                     }).ms);
    open_close.push_back(measure([&] { auto db = open(small); }).ms);
  }
  const double b = median(body), l = median(leased), o = median(opened);
  std::printf(
      "\ncommand frame, 1k valuations, p50 of %d calls: body on a held connection %.3f ms; with the leased "
      "connection %.3f ms: frame overhead %.3f ms (target 0.5 ms) %s; with a connection opened per call "
      "%.3f ms: overhead %.3f ms (open and close alone %.3f ms)\n",
      kCalls, b, l, l - b, l - b <= 0.5 ? "ok" : "MISSED", o, o - b, median(open_close));
}

struct Size {
  const char* label;
  int per_asset;
};

}  // namespace

int main(int argc, char** argv) {
  long max_valuations = 1000000;
  int warm = 5;
  std::string only_size, only_part;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--max-valuations") == 0) max_valuations = std::atol(argv[i + 1]);
    if (std::strcmp(argv[i], "--warm") == 0) warm = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--size") == 0) only_size = argv[i + 1];
    if (std::strcmp(argv[i], "--only") == 0) only_part = argv[i + 1];
  }
  const auto wanted = [&](const std::string& part) { return only_part.empty() || only_part == part; };
  zl::platform::log::set_filter(zl::platform::log::Filter::Error);
  std::printf(
      "%d assets; times in ms; cold = first call on a new connection, warm = median of %d calls; "
      "peak = heap added by the call (MB)\n",
      kAssets, warm);
  std::printf("%-5s %-24s %9s %9s %9s %9s %8s %6s %-6s %8s %8s\n", "size", "call", "cold", "warm", "sql cold",
              "sql warm", "ratio", "target", "", "peak", "sql peak");
  const Size sizes[] = {{"1k", 5}, {"10k", 50}, {"100k", 500}, {"1M", 5000}};
  TempFolder folder;
  for (const auto& size : sizes) {
    if (static_cast<long>(size.per_asset) * kAssets > max_valuations) break;
    if (!only_size.empty() && only_size != size.label) continue;
    if (!wanted("reads") && !wanted("writes")) continue;
    const auto shared = folder / "shared.db", staggered = folder / "staggered.db",
               empty = folder / "empty.db";
    fill(shared, size.per_asset, false);
    fill(staggered, size.per_asset, true);
    fill(empty, 0, false);
    if (wanted("reads")) bench_reads(size.label, shared, staggered, warm);
    if (wanted("writes")) bench_writes(size.label, empty, size.per_asset, warm);
    for (const auto& path : {shared, staggered, empty}) std::filesystem::remove(path);
  }
  if (wanted("frame")) {
    const auto small = folder / "small.db";
    fill(small, sizes[0].per_asset, false);
    bench_frame(small);
  }
  return 0;
}
