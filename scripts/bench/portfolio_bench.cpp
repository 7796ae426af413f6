// The portfolio overview and the wealth timeline on a generated portfolio of 200 assets with 500
// valuations each, against a plain prepared-statement loop over the same rows in the same run. Prints
// both times per pair and their ratio after the benchmark table.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "infra/db/db.h"
#include "infra/db/transaction.h"
#include "infra/repo/asset_repo.h"
#include "infra/repo/snapshot_repo.h"
#include "platform/time/clock.h"
#include "platform/uuid/uuid.h"
#include "service/analytics_service.h"
#include "service/portfolio.h"
#include "service/snapshot_service.h"

namespace {

namespace zl = zantel_lib;
using zl::infra::db::Connection;

constexpr int kAssets = 200;
constexpr int kValuations = 500;

zl::platform::Decimal dec(const std::string& text) {
  return *zl::platform::Decimal::parse(text);
}

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "portfolio_bench: %s failed\n", what);
    std::exit(1);
  }
}

// Two institutions of two categories each; valuations on consecutive days up to today, the quantity
// changing now and then so that the cash flows and the XIRR have work to do. Written in one transaction
// through the repositories, each position recomputed once at the end.
class Portfolio {
 public:
  Portfolio() {
    char pattern[] = "/tmp/zantel-bench-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    path_ = dir_ / "zantel.db";
    check(zl::infra::db::init_db(path_).has_value(), "init_db");
    auto connection = zl::infra::db::open_connection(path_);
    check(connection.has_value(), "open");
    fill(*connection);
  }
  ~Portfolio() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  Connection open() const {
    auto connection = zl::infra::db::open_connection(path_);
    check(connection.has_value(), "open");
    return std::move(*connection);
  }

 private:
  static void fill(Connection& db) {
    namespace repo = zl::infra::repo;
    const auto today = zl::platform::time::today_local();
    std::vector<zl::platform::uuid::Uuid> assets;
    {
      auto tx = zl::infra::db::Transaction::begin(db);
      check(tx.has_value(), "begin");
      for (int i = 0; i < 2; ++i) {
        zl::model::Institution institution;
        institution.id = zl::platform::uuid::Uuid::new_v4();
        institution.name = "Institution " + std::to_string(i);
        check(repo::asset_repo::create_institution(db, institution).has_value(), "institution");
        for (int c = 0; c < 2; ++c) {
          zl::model::AssetCategory category;
          category.id = zl::platform::uuid::Uuid::new_v4();
          category.institution_id = institution.id;
          category.name = "Category " + std::to_string(c);
          check(repo::asset_repo::create_category(db, category).has_value(), "category");
          for (int a = 0; a < kAssets / 4; ++a) {
            zl::model::Asset asset;
            asset.id = zl::platform::uuid::Uuid::new_v4();
            asset.category_id = category.id;
            asset.name = "Asset " + std::to_string(assets.size());
            asset.currency = assets.size() % 5 == 0 ? "USD" : "CNY";
            asset.nature =
                assets.size() % 10 == 0 ? zl::model::AssetNature::Liability : zl::model::AssetNature::Asset;
            check(repo::asset_repo::create_asset(db, asset).has_value(), "asset");
            for (int v = 0; v < kValuations; ++v) {
              zl::model::AssetSnapshot s;
              s.id = zl::platform::uuid::Uuid::new_v4();
              s.asset_id = asset.id;
              s.snapshot_date = today.add_days(v - kValuations + 1);
              s.quantity = dec(std::to_string(10 + v / 50));
              s.unit_price =
                  dec(std::to_string(100 + (v * 7 + static_cast<int>(assets.size())) % 40) + ".25");
              s.amount = *zl::service::snapshot_service::compute_amount(s.quantity, s.unit_price);
              s.currency = asset.currency;
              s.exchange_rate = dec(asset.currency == "USD" ? "7.1" : "1");
              s.created_at = s.updated_at = "2024-01-01T00:00:00Z";
              check(repo::snapshot_repo::upsert_asset_snapshot(db, s).has_value(), "valuation");
            }
            assets.push_back(asset.id);
          }
        }
      }
      for (const auto& id : assets)
        check(zl::service::snapshot_service::recompute_asset_position(db, id).has_value(), "position");
      check(tx->commit().has_value(), "commit");
    }
  }

  std::filesystem::path dir_;
  std::filesystem::path path_;
};

const Portfolio& portfolio() {
  static const Portfolio p;
  return p;
}

// Steps through a statement reading every column as the product does (texts, or a number), so the
// baseline pays for the same rows and the same conversions out of SQLite.
std::size_t read_all(Connection& db, std::string_view sql, std::initializer_list<zl::infra::db::Param> params,
                     int columns) {
  auto stmt = db.prepare(sql);
  check(stmt.has_value(), "prepare");
  int i = 1;
  for (const auto& p : params) check(stmt->bind(i++, p).has_value(), "bind");
  std::size_t bytes = 0;
  while (*stmt->step()) {
    const auto row = stmt->row();
    for (int c = 0; c < columns; ++c) {
      if (row.type(c) == zl::infra::db::ValueType::Text) {
        bytes += row.get_text(c)->size();
      } else {
        bytes += static_cast<std::size_t>(row.get_double(c).value_or(0));
      }
    }
  }
  return bytes;
}

void BM_PortfolioOverview(benchmark::State& state) {
  auto db = portfolio().open();
  for (auto _ : state) {
    auto overview = zl::service::portfolio::compute_portfolio_overview(db, 14);
    check(overview.has_value(), "overview");
    benchmark::DoNotOptimize(overview);
  }
}

// The rows the overview reads: every asset, each asset's valuations (one statement, rebound per asset)
// and the sparkline window.
void BM_PortfolioOverviewPlainSql(benchmark::State& state) {
  auto db = portfolio().open();
  const auto window = zl::platform::time::today_local().add_days(-180).to_string();
  for (auto _ : state) {
    std::size_t bytes = read_all(db, "SELECT * FROM institutions ORDER BY sort_order ASC", {}, 8);
    bytes += read_all(db, "SELECT * FROM asset_categories ORDER BY sort_order ASC", {}, 6);
    std::vector<std::string> ids;
    auto assets = db.prepare("SELECT * FROM assets WHERE 1=1 ORDER BY current_market_value DESC");
    check(assets.has_value(), "prepare");
    const int asset_columns = [&] {
      check(*assets->step(), "step");
      return assets->row().column_count();
    }();
    check(assets->reset().has_value(), "reset");
    while (*assets->step()) {
      const auto row = assets->row();
      ids.push_back(*row.get_text(0));
      for (int c = 1; c < asset_columns; ++c)
        if (row.type(c) == zl::infra::db::ValueType::Text) bytes += row.get_text(c)->size();
    }
    auto snapshots =
        db.prepare("SELECT * FROM asset_snapshots WHERE asset_id = ?1 ORDER BY snapshot_date ASC");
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
                      {window}, 4);
    benchmark::DoNotOptimize(bytes);
  }
}

void BM_WealthTimeline(benchmark::State& state) {
  auto db = portfolio().open();
  for (auto _ : state) {
    auto timeline = zl::service::analytics_service::get_wealth_timeline(db, std::nullopt);
    check(timeline.has_value(), "timeline");
    benchmark::DoNotOptimize(timeline);
  }
}

void BM_WealthTimelinePlainSql(benchmark::State& state) {
  auto db = portfolio().open();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        read_all(db,
                 "SELECT s.asset_id, s.snapshot_date, s.amount, s.exchange_rate, a.nature "
                 "FROM asset_snapshots s JOIN assets a ON s.asset_id = a.id ORDER BY "
                 "s.snapshot_date ASC, s.updated_at ASC",
                 {}, 5));
  }
}

BENCHMARK(BM_PortfolioOverview)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PortfolioOverviewPlainSql)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WealthTimeline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WealthTimelinePlainSql)->Unit(benchmark::kMillisecond);

// The console table, then each product call next to its plain-SQL baseline.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs)
      if (!run.error_occurred) ms_[run.benchmark_name()] = run.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char* name : {"BM_PortfolioOverview", "BM_WealthTimeline"}) {
      const auto product = ms_.find(name);
      const auto plain = ms_.find(std::string(name) + "PlainSql");
      if (product == ms_.end() || plain == ms_.end()) continue;
      std::printf("%-22s %10.2f ms   plain SQL %10.2f ms   ratio %.2fx\n", name, product->second,
                  plain->second, product->second / plain->second);
    }
  }

 private:
  std::map<std::string, double> ms_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::printf("generating %d assets x %d valuations...\n", kAssets, kValuations);
  std::fflush(stdout);
  portfolio();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
