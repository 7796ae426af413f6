// The portfolio's reads and writes against a plain libsqlite3 program that computes the same answers
// (plain_portfolio.h), over one database file, 200 assets, at 100k and 1M valuations: the overview, the
// wealth timeline, and a write of one valuation for each asset into its existing history (the positions
// recomputed). The sides alternate round by round (rounds.h); prints one row per call and size.
//   portfolio_bench [--sizes 100k,1M] [--rounds 7]
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "infra/db/db.h"
#include "platform/log/log.h"
#include "portfolio_dataset.h"
#include "rounds.h"
#include "service/adjustment_session.h"
#include "service/analytics_service.h"
#include "service/portfolio.h"

namespace {

namespace zl = zantel_lib;
constexpr int kAssets = 200;

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "portfolio_bench: %s failed\n", what);
    std::exit(1);
  }
}

std::vector<zl::service::snapshot_service::Valuation> as_zantel(const std::vector<plain::Valuation>& in) {
  std::vector<zl::service::snapshot_service::Valuation> out;
  for (const auto& v : in) {
    auto parsed = zl::service::snapshot_service::parse_valuation(
        {v.asset_id, v.date, v.quantity, v.unit_price, v.currency, v.exchange_rate, std::nullopt});
    check(parsed.has_value(), "valuation");
    out.push_back(std::move(*parsed));
  }
  return out;
}

void bench_size(const std::string& label, int per_asset, int rounds) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("zantel-portfolio-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto path = folder / "portfolio.db";
  const auto dataset = bench::fill_portfolio(path, kAssets, per_asset);
  {
    auto connection = zl::infra::db::open_connection(path);
    check(connection.has_value(), "open");
    plain::Db db(path.string());

    bench::row("get_portfolio_overview", label,
               bench::alternate(
                   rounds,
                   [&] {
                     check(zl::service::portfolio::compute_portfolio_overview(*connection, 14).has_value(),
                           "overview");
                   },
                   [&] { check(!plain::overview(db).holdings.empty(), "plain overview"); }),
               1.3);
    bench::row(
        "get_wealth_timeline", label,
        bench::alternate(
            rounds,
            [&] {
              check(
                  zl::service::analytics_service::get_wealth_timeline(*connection, std::nullopt).has_value(),
                  "timeline");
            },
            [&] { check(!plain::timeline(db).empty(), "plain timeline"); }),
        1.3);
    const auto texts = bench::todays_valuations(dataset);
    const auto valuations = as_zantel(texts);
    bench::row("write of 200 valuations", label,
               bench::alternate(
                   rounds,
                   [&] {
                     check(zl::service::snapshot_service::submit_adjustment_session(*connection, valuations,
                                                                                    std::nullopt)
                               .has_value(),
                           "session");
                   },
                   [&] { plain::write_valuations(db, texts); }),
               1.3);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
  std::string sizes = "100k,1M";
  int rounds = 7;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--sizes") == 0) sizes = argv[i + 1];
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
  }
  zl::platform::log::set_filter(zl::platform::log::Filter::Error);
  for (const auto& [label, per_asset] : {std::pair{"10k", 50}, {"100k", 500}, {"1M", 5000}}) {
    if (("," + sizes + ",").find(std::string(",") + label + ",") == std::string::npos) continue;
    bench_size(label, per_asset, rounds);
  }
  return 0;
}
