// Positions with their XIRR cash flows: the flows a valuation history implies, and the positions of a
// fixture written through the MCP writes, compared as exact JSON text.
#include "service/mcp/db/positions.h"

#include <gtest/gtest.h>

#include "mcp_fixture.h"
#include "model/analysis_json.h"
#include "platform/json/record.h"
#include "service/mcp/db/asset_queries.h"
#include "service/mcp/resources/load_positions.h"

namespace zantel_lib::service::mcp {
namespace {

using model::AssetLiquidity;
using model::AssetNature;
using model::AssetRisk;
using test::days_from_today;
using test::McpDb;

// Checks how positions are derived from valuations, first on rows built in memory and then through
// a database. Valuations made here pass through flows() as readable text or go straight to
// calculate_xirr, while asset rows with given totals go to build_position. The last test writes
// assets and valuations with McpDb, loads them back with load_positions and compares the whole
// JSON text. Where a rate is expected, dates are counted from today, because the closing flow
// falls on the day the test runs.
model::SnapshotRow valuation(std::string date, std::string quantity, std::string unit_price) {
  model::SnapshotRow s;
  s.snapshot_date = std::move(date);
  s.quantity = std::move(quantity);
  s.unit_price = std::move(unit_price);
  return s;
}

// "date amount" per flow, or "none".
std::vector<std::string> flows(const std::vector<model::SnapshotRow>& history, double current) {
  // A missing result becomes "none", so a history that cannot be turned into flows stays distinct
  // from one that yields an empty list.
  auto built = db::xirr_cash_flows(history, current);
  if (!built) return {"none"};
  std::vector<std::string> out;
  // The amount prints in its shortest form, so a whole double such as -10.0 reads "-10" in the
  // expected lists.
  for (const auto& f : *built) out.push_back(f.date.to_string() + " " + fmt::format("{}", f.amount));
  return out;
}

// Buying is a negative flow and selling a positive one, each priced at that valuation's unit
// price. In the sale case 10 units at 2 give -20, and the drop from 10 to 4 gives 6 * 2 = 12. The
// first case passes its valuations newest first and still expects the January purchase at the
// front, so the input need not be in date order.
TEST(XirrCashFlows, QuantityChangesTradeAtTheirPriceAndTheHoldingIsSoldToday) {
  const auto today = days_from_today(0);
  using V = std::vector<std::string>;
  struct Case {
    std::string what;
    std::vector<model::SnapshotRow> history;
    double current;
    V expected;
  };
  // A difference of 0.00005, in quantity or in current value, is too small to make a flow. "abc"
  // leaves a holding of 0, so the next valuation buys all 3 units at 2, which is -6. One
  // unreadable date on a flow discards the whole result, even though the current value of 5 could
  // still be sold.
  for (const auto& c : std::vector<Case>{
           {"price change makes no flow",
            {valuation("2024-06-01", "10", "1.2"), valuation("2024-01-01", "10", "1")},
            12,
            {"2024-01-01 -10", today + " 12"}},
           {"tiny change ignored",
            {valuation("2024-01-01", "10", "1"), valuation("2024-02-01", "10.00005", "1")},
            0,
            {"2024-01-01 -10"}},
           {"sale",
            {valuation("2024-01-01", "10", "2"), valuation("2024-02-01", "4", "2")},
            0,
            {"2024-01-01 -20", "2024-02-01 12"}},
           {"no number counts as zero",
            {valuation("2024-01-01", "abc", "2"), valuation("2024-02-01", "3", "2")},
            0,
            {"2024-02-01 -6"}},
           {"bad date on a flow", {valuation("2024-1-01x", "1", "1")}, 5, {"none"}},
           {"current value below the threshold",
            {valuation("2024-01-01", "1", "5")},
            0.00005,
            {"2024-01-01 -5"}},
       })
    EXPECT_EQ(flows(c.history, c.current), c.expected) << c.what;
}

TEST(CalculateXirr, NeedsFlowsOfBothSigns) {
  // Without a history the only flow is the +100 of today, and a single sign has no rate.
  EXPECT_FALSE(db::calculate_xirr({}, 100));
  EXPECT_FALSE(db::calculate_xirr(std::vector{valuation("2024-01-01", "1", "5")}, 0));
  // Two purchases of -5 each, and a current value too small to be sold, leave only negative flows.
  EXPECT_FALSE(db::calculate_xirr(
      std::vector{valuation("2024-01-01", "1", "5"), valuation("2024-02-01", "2", "5")}, 0.00005));
  // Exactly 365 days make one year: 1000 paid in and 1100 taken out give 1100 / 1000 - 1 = 0.1.
  auto rate = db::calculate_xirr(std::vector{valuation(days_from_today(-365), "10", "100")}, 1100);
  ASSERT_TRUE(rate);
  EXPECT_NEAR(*rate, 0.1, 1e-9);
}

// `id` is a literal: the row's views outlive it.
model::AssetRow row(std::string_view id, double base, double market, double cost_base) {
  model::AssetRow r;
  r.id = r.name = id;
  r.current_base_market_value = base;
  r.current_market_value = market;
  r.adjusted_cost_basis_base = cost_base;
  return r;
}

// The allocation total is 100 + 50 + 300 = 450, where b contributes its market value because its
// base value is 0. So c gets 300 / 450 = 66.67 and b gets 50 / 450 = 11.11, rounded to two
// decimals.
TEST(BuildPosition, AllocationUsesTheMarketValueWhenTheBaseIsZero) {
  db::PositionLookups none;
  auto positions =
      db::build_position(std::vector{row("a", 100, 100, 0), row("b", 0, 50, 20), row("c", 300, 1, 0)}, none);
  ASSERT_EQ(positions.size(), 3u);
  // Positions come back with the largest base value first, not in input order, so the indexes
  // below follow 300, 100, 50.
  EXPECT_EQ(positions[0].id, "c");
  EXPECT_EQ(positions[0].portfolio_allocation_pct, 66.67);
  EXPECT_EQ(positions[1].id, "a");
  EXPECT_EQ(positions[2].base_market_value, 50);
  EXPECT_EQ(positions[2].portfolio_allocation_pct, 11.11);
  EXPECT_EQ(positions[2].absolute_pnl, -20);  // the row's own base value, without the fallback
  // The loss of 20 is measured against b's cost of 20.
  EXPECT_EQ(positions[2].absolute_pnl_pct, -100);
  EXPECT_EQ(positions[2].full_path, "Unknown > Unknown > b");

  // The values sum to -50. A total that is not positive gives each position a share of 0 instead
  // of a percentage with a misleading sign.
  auto negative = db::build_position(std::vector{row("a", -100, -100, 0), row("b", 50, 50, 0)}, none);
  EXPECT_EQ(negative[0].portfolio_allocation_pct, 0);
  EXPECT_EQ(negative[1].portfolio_allocation_pct, 0);
}

TEST(SortPositions, StableByEachKeyWithAbsentXirrLast) {
  auto make = [](std::string name, double value, double pnl, std::optional<double> xirr) {
    model::LatestPosition p;
    p.name = std::move(name);
    p.base_market_value = p.portfolio_allocation_pct = value;
    p.absolute_pnl = pnl;
    p.xirr = xirr;
    return p;
  };
  // b stands before ab with the same value of 10, and b before C with no rate, so ties reveal
  // whether the input order is kept.
  const std::vector<model::LatestPosition> list{make("b", 10, 3, std::nullopt), make("a", 30, 1, 0.2),
                                                make("C", 20, 2, std::nullopt), make("ab", 10, 5, -0.5)};
  // Each call starts from the same unsorted list, so one key's order cannot influence the next.
  // Every name is followed by a space, including the last.
  auto order = [&](db::PositionSortKey key) {
    std::string out;
    for (const auto& p : db::sort_positions(list, key)) out += p.name + " ";
    return out;
  };
  // Names compare by character code, which puts the capital C ahead of a.
  EXPECT_EQ(order(db::PositionSortKey::Name), "C a ab b ");
  EXPECT_EQ(order(db::PositionSortKey::MarketValue), "a C b ab ");
  EXPECT_EQ(order(db::PositionSortKey::Allocation), "a C b ab ");
  EXPECT_EQ(order(db::PositionSortKey::Pnl), "ab b C a ");
  // Rates run from high to low, so even the negative -0.5 of ab comes before the positions without
  // a rate.
  EXPECT_EQ(order(db::PositionSortKey::Xirr), "a ab b C ");
}

TEST(LoadPositions, GoldenPositionsOfAWrittenPortfolio) {
  McpDb db;
  db.institution("i1", "Bank");
  db.institution("i2", "Broker");
  db.category("c1", "i1", "Cash");
  db.category("c2", "i2", "Stocks");
  const auto fund = db.asset("c2", "Fund", AssetNature::Asset, AssetLiquidity::High, AssetRisk::High, "USD");
  db.valuation(fund, days_from_today(-365), "10", "100");
  db.valuation(fund, days_from_today(0), "10", "110");
  // Only tags and attributes are set; the name, risk and other properties given at creation still
  // appear in the expected JSON.
  db::AssetChanges changes;
  changes.tags = std::vector<std::string>{"index"};
  // The rate given as text must come out as the number 3.5, while the maturity date, a number
  // instead of text, is left out of the position.
  changes.attributes =
      nlohmann::json::parse(R"({"ticker_symbol":"IDX","interest_rate":"3.5","maturity_date":5})");
  ASSERT_TRUE(db::update_asset(db.conn(), fund, changes));
  const auto wallet = db.asset("c1", "Wallet", AssetNature::Asset, AssetLiquidity::VeryHigh, AssetRisk::Low);
  // The growth from 300 to 363 is a factor of 1.21 = 1.1 * 1.1. Yesterday's valuation only changes
  // the price and makes no flow, so the sale is dated today, exactly two years of 365 days after
  // the purchase, and the rate is 0.1.
  db.valuation(wallet, days_from_today(-730), "1", "300");
  db.valuation(wallet, days_from_today(-1), "1", "363");
  // With enforcement on, SQLite would reject the next insert, whose category does not exist.
  db.sql("PRAGMA foreign_keys = OFF");
  db.sql(
      "INSERT INTO assets (id, category_id, name, currency, liquidity) VALUES ('orphan', 'gone', 'Orphan', "
      "'CNY', 'fixed')");

  auto assets = db::list_assets(db.conn(), std::nullopt);
  ASSERT_TRUE(assets);
  auto positions = resources::load_positions(db.conn(), *assets);
  ASSERT_TRUE(positions) << positions.error().message();
  // The total is 1100 + 363 = 1463, hence shares of 75.19 and 24.81. The orphan shows the
  // defaults: "Unknown" names, liquidity "Low" for the stored 'fixed', an empty date and an age of
  // -1 without valuations.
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
