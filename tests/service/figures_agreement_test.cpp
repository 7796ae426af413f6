// The page's overview and an AI client's MCP tools give the same totals for the same database: on the
// five sandbox seeds and on a portfolio in four currencies whose figures were worked by hand. The MCP side
// is read through the tools' protocol entry, as a client reads it.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "infra/repo/exchange_rate_repo.h"
#include "platform/mcp/message.h"
#include "platform/time/clock.h"
#include "portfolio_db.h"
#include "service/analytics_service.h"
#include "service/data_service.h"
#include "service/mcp/handler/mcp_handler.h"
#include "service/portfolio.h"
#include "service/snapshot_service.h"

namespace zantel_test {
namespace {

using nlohmann::json;
using zl::model::AssetNature;

struct Totals {
  double assets = 0, liabilities = 0, net_worth = 0;
  friend bool operator==(const Totals&, const Totals&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Totals& t) {
    return out << t.assets << " / " << t.liabilities << " / " << t.net_worth;
  }
};

Totals page_totals(zl::infra::db::Connection& connection) {
  auto overview = zl::service::portfolio::compute_portfolio_overview(connection, 14);
  EXPECT_TRUE(overview) << (overview ? "" : overview.error().full());
  if (!overview) return {};
  return {overview->summary.total_assets, overview->summary.total_liabilities, overview->summary.net_worth};
}

json call_tool(const std::filesystem::path& db_path, std::string_view tool, const json& arguments = {}) {
  zl::service::mcp::McpServerState state{db_path.string()};
  const zl::service::mcp::handler::McpHandler handler(
      std::make_shared<zl::service::mcp::McpServerState>(state));
  const json request = {
      {"jsonrpc", "2.0"},
      {"id", 1},
      {"method", "tools/call"},
      {"params", {{"name", tool}, {"arguments", arguments.is_null() ? json::object() : arguments}}}};
  const json answer =
      json::parse(zl::platform::mcp::handle_message(handler, request.dump(), {}).response.value_or("{}"));
  EXPECT_FALSE(answer["result"].value("isError", true)) << answer;
  return json::parse(answer["result"]["content"][0].value("text", "null"));
}

Totals mcp_totals(const std::filesystem::path& db_path) {
  const json summary = call_tool(db_path, "get_portfolio_summary");
  return {summary.value("totalAssets", -1.0), summary.value("totalLiabilities", -1.0),
          summary.value("netWorth", -1.0)};
}

TEST(FiguresAgreement, TheOverviewAndTheMcpSummaryAgreeOnEverySandboxSeed) {
  const std::filesystem::path seeds = std::filesystem::path(ZANTEL_SOURCE_DIR) / "src/service/sandbox_seeds";
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
    PortfolioDb db;
    const auto path = db.folder() / "zantel.db";
    ASSERT_TRUE(zl::service::data_service::restore_backup(path, read_file(entry.path())));
    const Totals page = page_totals(db.db());
    EXPECT_GT(page.assets, 0) << entry.path();
    EXPECT_EQ(mcp_totals(path), page) << entry.path();
    // Kept in the test report, for a check against the seed documents themselves.
    ::testing::Test::RecordProperty(
        entry.path().filename().string(),
        fmt::format("{} / {} / {}", page.assets, page.liabilities, page.net_worth));
    ++seen;
  }
  EXPECT_EQ(seen, 5);
}

// CNY base; the USD, HKD and EUR holdings valued at their valuations' rates (7.2, 0.92, 7.8), a CNY
// mortgage and a USD card owed. An older valuation of each asset must not count.
TEST(FiguresAgreement, AFourCurrencyPortfolioAddsUpAsWorkedByHand) {
  PortfolioDb db;
  const auto path = db.folder() / "zantel.db";
  ASSERT_TRUE(
      zl::infra::repo::exchange_rate_repo::save_rate(db.db(), {"USD", day("2025-01-01"), dec("7.1")}));
  struct Holding {
    std::string name, currency;
    AssetNature nature;
    std::string quantity, price, rate;
  };
  const Holding holdings[] = {
      {"Cash", "CNY", AssetNature::Asset, "1", "50000", "1"},           // 50,000
      {"US shares", "USD", AssetNature::Asset, "100", "150", "7.2"},    // 108,000
      {"HK fund", "HKD", AssetNature::Asset, "2000", "12.5", "0.92"},   // 23,000
      {"Bund", "EUR", AssetNature::Asset, "10", "1000", "7.8"},         // 78,000
      {"Mortgage", "CNY", AssetNature::Liability, "1", "120000", "1"},  // 120,000 owed
      {"Card", "USD", AssetNature::Liability, "1", "2000", "7.2"},      // 14,400 owed
  };
  for (const auto& h : holdings) {
    const auto asset = db.add_asset(h.name, h.currency, h.nature);
    for (const auto& [date, quantity, price, rate] :
         {std::tuple{"2025-01-01", std::string("3"), std::string("9"), std::string("5")},
          std::tuple{"2025-06-01", h.quantity, h.price, h.rate}}) {
      ASSERT_TRUE(zl::service::snapshot_service::upsert_snapshot(db.db(), asset.id, day(date), dec(quantity),
                                                                 dec(price), h.currency, dec(rate), {}));
    }
  }
  const Totals by_hand{259000, 134400, 124600};
  EXPECT_EQ(page_totals(db.db()), by_hand);
  EXPECT_EQ(mcp_totals(path), by_hand);

  // The page's timeline and the MCP history end on the same net worth.
  const json history = call_tool(path, "get_wealth_timeline", {{"granularity", "daily"}});
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[1], (json{{"baseCurrency", "CNY"},
                              {"date", "2025-06-01"},
                              {"totalAssets", 259000.0},
                              {"totalLiabilities", 134400.0},
                              {"netWorth", 124600.0}}));
  auto timeline = zl::service::analytics_service::get_wealth_timeline(db.db(), std::nullopt);
  ASSERT_TRUE(timeline && timeline->size() == 2);
  EXPECT_EQ(timeline->back().total_base_amount.to_double(), 124600);
}

// A nature stored in another letter case (a hand-edited or pulled file) or unreadable counts the same way in
// every total: "Liability" owes, "debt" owns.
TEST(FiguresAgreement, ANatureInAnotherCaseCountsAlikeInEveryTotal) {
  for (const auto& [stored, net_worth] :
       {std::pair{"Liability", 70.0}, {"LIABILITY", 70.0}, {"debt", 130.0}}) {
    PortfolioDb db;
    const auto path = db.folder() / "zantel.db";
    const auto owned = db.add_asset("Cash");
    const auto owed = db.add_asset("Loan", "CNY", AssetNature::Liability);
    for (const auto& [asset, price] : {std::pair{owned.id, "100"}, {owed.id, "30"}}) {
      ASSERT_TRUE(zl::service::snapshot_service::upsert_snapshot(
          db.db(), asset, zl::platform::time::today_local(), dec("1"), dec(price), "CNY", dec("1"), {}));
    }
    ASSERT_TRUE(
        db.db().execute("UPDATE assets SET nature = ?1 WHERE id = ?2", {stored, owed.id.to_string()}));

    auto overview = zl::service::portfolio::compute_portfolio_overview(db.db(), 14);
    ASSERT_TRUE(overview) << overview.error().full();
    EXPECT_EQ(overview->summary.net_worth, net_worth) << stored;
    ASSERT_EQ(overview->institutions.size(), 1u);
    EXPECT_EQ(overview->institutions[0].net_worth, net_worth) << stored;
    ASSERT_FALSE(overview->institutions[0].sparkline.empty());
    EXPECT_EQ(overview->institutions[0].sparkline.back().net_worth, net_worth) << stored;
    EXPECT_EQ(mcp_totals(path).net_worth, net_worth) << stored;
    const json history = call_tool(path, "get_wealth_timeline", {{"granularity", "daily"}});
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].value("netWorth", -1.0), net_worth) << stored;
    auto timeline = zl::service::analytics_service::get_wealth_timeline(db.db(), std::nullopt);
    ASSERT_TRUE(timeline && timeline->size() == 1);
    EXPECT_EQ(timeline->back().total_base_amount.to_double(), net_worth) << stored;
  }
}

}  // namespace
// Three holdings of 1.005 and a debt of 1: each total is the exact sum of the values rounded once, 2.015 to
// 2.02, in the summary, the institution's card and its sparkline, the MCP summary and the MCP history, as
// the page's timeline adds the stored decimals. Adding the floats would give 2.0149999999999997, so 2.01.
TEST(FiguresAgreement, HalfCentsAddUpAlikeInEveryTotal) {
  PortfolioDb db;
  const auto path = db.folder() / "zantel.db";
  const auto today = zl::platform::time::today_local();
  for (const auto& [name, nature, price] : {std::tuple{"A", AssetNature::Asset, "1.005"},
                                            {"B", AssetNature::Asset, "1.005"},
                                            {"C", AssetNature::Asset, "1.005"},
                                            {"Loan", AssetNature::Liability, "1"}}) {
    const auto asset = db.add_asset(name, "CNY", nature);
    ASSERT_TRUE(zl::service::snapshot_service::upsert_snapshot(db.db(), asset.id, today, dec("1"), dec(price),
                                                               "CNY", dec("1"), {}));
  }
  auto overview = zl::service::portfolio::compute_portfolio_overview(db.db(), 14);
  ASSERT_TRUE(overview) << overview.error().full();
  EXPECT_EQ(overview->summary.total_assets, 3.02);
  EXPECT_EQ(overview->summary.net_worth, 2.02);
  ASSERT_EQ(overview->institutions.size(), 1u);
  EXPECT_EQ(overview->institutions[0].net_worth, 2.02);
  ASSERT_FALSE(overview->institutions[0].sparkline.empty());
  EXPECT_EQ(overview->institutions[0].sparkline.back().net_worth, 2.02);
  EXPECT_EQ(mcp_totals(path), (Totals{3.02, 1, 2.02}));
  const json history = call_tool(path, "get_wealth_timeline", {{"granularity", "daily"}});
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].value("netWorth", -1.0), 2.02);
  auto timeline = zl::service::analytics_service::get_wealth_timeline(db.db(), std::nullopt);
  ASSERT_TRUE(timeline && timeline->size() == 1);
  EXPECT_EQ(timeline->back().total_base_amount.to_string(), "2.015");
}

}  // namespace zantel_test
