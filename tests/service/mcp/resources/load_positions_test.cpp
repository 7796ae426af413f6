// The positions resource of a portfolio written through the MCP writes, compared as exact JSON text.
#include "service/mcp/resources/load_positions.h"

#include <gtest/gtest.h>

#include "model/analysis_json.h"
#include "platform/json/record.h"
#include "read_model/asset_queries.h"
#include "service/mcp/mcp_fixture.h"

namespace zantel_lib::service::mcp {
namespace {

using model::AssetLiquidity;
using model::AssetNature;
using model::AssetRisk;
using test::days_from_today;
using test::McpDb;

// Three assets take three paths: Fund has tags and attributes, Wallet has neither, and the orphan
// row has no existing category and no valuation. The answer is compared as one text, so the order
// of the keys, the form of a number (10.0 and not 10) and a null as against a key left out all
// count.
TEST(LoadPositions, GoldenPositionsOfAWrittenPortfolio) {
  McpDb db;
  db.institution("i1", "Bank");
  db.institution("i2", "Broker");
  db.category("c1", "i1", "Cash");
  db.category("c2", "i2", "Stocks");
  const auto fund = db.asset("c2", "Fund", AssetNature::Asset, AssetLiquidity::High, AssetRisk::High, "USD");
  // 10 × 100 = 1000 grows to 10 × 110 = 1100 in 365 days, which gives the expected profit of 100,
  // its 10 % and an xirr of 0.1.
  db.valuation(fund, days_from_today(-365), "10", "100");
  db.valuation(fund, days_from_today(0), "10", "110");
  db::AssetChanges changes;
  changes.tags = std::vector<std::string>{"index"};
  // The interest rate goes in as a text and is answered as the number 3.5; the numeric
  // maturity_date gets no key in the answer.
  changes.attributes =
      nlohmann::json::parse(R"({"ticker_symbol":"IDX","interest_rate":"3.5","maturity_date":5})");
  ASSERT_TRUE(db::update_asset(db.conn(), fund, changes));
  const auto wallet = db.asset("c1", "Wallet", AssetNature::Asset, AssetLiquidity::VeryHigh, AssetRisk::Low);
  db.valuation(wallet, days_from_today(-730), "1", "300");
  // 300 grows by 21 % to 363 in 729 days. Two years at 10 % make 1.1 × 1.1 = 1.21, and the missing
  // day disappears in the rounding, so the xirr is 0.1 here too.
  db.valuation(wallet, days_from_today(-1), "1", "363");
  // The next insert names a category that does not exist, which SQLite accepts only while foreign
  // keys are not enforced.
  db.sql("PRAGMA foreign_keys = OFF");
  // The stored liquidity 'fixed' is answered as "Low". Without a valuation the date is empty, the
  // age is -1 and the xirr is null.
  db.sql(
      "INSERT INTO assets (id, category_id, name, currency, liquidity) VALUES ('orphan', 'gone', 'Orphan', "
      "'CNY', 'fixed')");

  auto assets = read_model::list_assets(db.conn(), std::nullopt);
  ASSERT_TRUE(assets);
  auto positions = resources::load_positions(db.conn(), *assets);
  ASSERT_TRUE(positions) << positions.error().message();
  // Ids and dates differ from run to run, so they are filled in by name. The shares are taken of
  // 1100 + 363 + 0 = 1463: 1100 / 1463 is 75.19 % and 363 / 1463 is 24.81 %.
  const auto expected = test::fill(
      R"([{"id":"{FUND}","name":"Fund","institution":"Broker","category":"Stocks","fullPath":"Broker > Stocks > Fund",)"
      R"("currency":"USD","quantity":10.0,"unitPrice":110.0,"marketValue":1100.0,"baseMarketValue":1100.0,)"
      R"("portfolioAllocationPct":75.19,"adjustedCostBasis":1000.0,"adjustedCostBasisBase":1000.0,)"
      R"("absolutePnl":100.0,"absolutePnlPct":10.0,"averageCostPerShare":100.0,"xirr":0.1,"nature":"Asset",)"
      R"("liquidity":"High","risk":"High","tags":["index"],"latestSnapshotDate":"{TODAY}","latestSnapshotAge":0,)"
      R"("previousSnapshotDate":null,"previousMarketValue":null,"periodChange":null,"periodChangePct":null,)"
      R"("tickerSymbol":"IDX","interestRate":3.5},)"
      R"({"id":"{WALLET}","name":"Wallet","institution":"Bank","category":"Cash","fullPath":"Bank > Cash > Wallet",)"
      R"("currency":"CNY","quantity":1.0,"unitPrice":363.0,"marketValue":363.0,"baseMarketValue":363.0,)"
      R"("portfolioAllocationPct":24.81,"adjustedCostBasis":300.0,"adjustedCostBasisBase":300.0,)"
      R"("absolutePnl":63.0,"absolutePnlPct":21.0,"averageCostPerShare":300.0,"xirr":0.1,"nature":"Asset",)"
      R"("liquidity":"VeryHigh","risk":"Low","tags":[],"latestSnapshotDate":"{YESTERDAY}","latestSnapshotAge":1,)"
      R"("previousSnapshotDate":null,"previousMarketValue":null,"periodChange":null,"periodChangePct":null},)"
      R"({"id":"orphan","name":"Orphan","institution":"Unknown","category":"Unknown",)"
      R"("fullPath":"Unknown > Unknown > Orphan","currency":"CNY","quantity":0.0,"unitPrice":1.0,"marketValue":0.0,)"
      R"("baseMarketValue":0.0,"portfolioAllocationPct":0.0,"adjustedCostBasis":0.0,"adjustedCostBasisBase":0.0,)"
      R"("absolutePnl":0.0,"absolutePnlPct":0.0,"averageCostPerShare":0.0,"xirr":null,"nature":"Asset",)"
      R"("liquidity":"Low","risk":"Low","tags":[],"latestSnapshotDate":"","latestSnapshotAge":-1,)"
      R"("previousSnapshotDate":null,"previousMarketValue":null,"periodChange":null,"periodChangePct":null}])",
      {{"FUND", fund},
       {"WALLET", wallet},
       {"TODAY", days_from_today(0)},
       {"YESTERDAY", days_from_today(-1)}});
  EXPECT_EQ(platform::json::to_text(*positions), expected);
}

}  // namespace
}  // namespace zantel_lib::service::mcp
