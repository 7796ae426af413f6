/*
 * Pins the exact JSON written for the analysis results and the MCP rows: key names, key order,
 * number format and what happens to absent values. Most cases fill a struct and compare its direct
 * text. Others go through to_value and write_value, where the keys come out in byte order instead
 * of the order of the direct writer. The two families differ in one rule: analysis types mostly
 * write an absent value as null, while MCP rows leave its key out.
 */
#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "model/analysis_json.h"
#include "model/mcp_rows_json.h"

namespace zantel_lib::model {
namespace {

using platform::json::to_text;
using platform::json::to_value;
using platform::json::write_value;

// JSON has no spelling for infinity or NaN, so the cases below expect null wherever one of these
// is written.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Sets the plain fields and leaves the optional ones untouched, so the result shows what absent
// values look like. The NaN percentage adds a value that is present but cannot be written as a
// number.
LatestPosition bare_position() {
  LatestPosition p;
  p.id = "a1";
  p.name = "Fund";
  p.institution = "Bank";
  p.category = "Funds";
  p.full_path = "Bank > Funds > Fund";
  p.currency = "USD";
  p.quantity = 3;
  p.unit_price = 0.5;
  p.market_value = 1.5;
  p.base_market_value = 10.5;
  p.portfolio_allocation_pct = 100;
  p.adjusted_cost_basis = 1;
  p.adjusted_cost_basis_base = 7;
  p.absolute_pnl = 3.5;
  p.absolute_pnl_pct = kNaN;
  p.average_cost_per_share = 1e-7;
  p.nature = "Asset";
  p.liquidity = "VeryHigh";
  p.risk = "Low";
  return p;
}

// The text for bare_position without its braces, so that cases can append keys or wrap it
// themselves. Whole doubles keep a ".0", and the untouched date and age come out as an empty text
// and -1. It has to change together with bare_position.
constexpr std::string_view kBarePosition =
    R"("id":"a1","name":"Fund","institution":"Bank","category":"Funds","fullPath":"Bank > Funds > Fund",)"
    R"("currency":"USD","quantity":3.0,"unitPrice":0.5,"marketValue":1.5,"baseMarketValue":10.5,)"
    R"("portfolioAllocationPct":100.0,"adjustedCostBasis":1.0,"adjustedCostBasisBase":7.0,"absolutePnl":3.5,)"
    R"("absolutePnlPct":null,"averageCostPerShare":1e-7,"xirr":null,"nature":"Asset","liquidity":"VeryHigh",)"
    R"("risk":"Low","tags":[],"latestSnapshotDate":"","latestSnapshotAge":-1,"previousSnapshotDate":null,)"
    R"("previousMarketValue":null,"periodChange":null,"periodChangePct":null)";

// Absent values write null, except the card icon and the three attribute fields, which leave their key out.
TEST(AnalysisJson, AbsentValuesAreNullExceptTheFourLeftOutKeys) {
  EXPECT_EQ(to_text(bare_position()), "{" + std::string(kBarePosition) + "}");

  // The replaced text "xirr":null is 11 characters long. xirr keeps its place because its key is
  // written even when absent, while the attribute keys are appended at the end. The infinite
  // interest rate is present, so its key appears with null, and the unset maturity date has no key
  // at all.
  LatestPosition full = bare_position();
  full.xirr = 0.05;
  full.ticker_symbol = "VT";
  full.interest_rate = kInf;
  EXPECT_EQ(to_text(full),
            "{" +
                std::string(kBarePosition).replace(kBarePosition.find("\"xirr\":null"), 11, "\"xirr\":0.05") +
                R"(,"tickerSymbol":"VT","interestRate":null})");

  // The position's keys sit in the same object as the holding's own, which follow them; there is
  // no nested position object.
  Holding holding{bare_position(), "i1", "c1", "Archived", std::nullopt};
  EXPECT_EQ(to_text(holding),
            "{" + std::string(kBarePosition) +
                R"(,"institutionId":"i1","categoryId":"c1","status":"Archived","latestSnapshotTime":null})");

  InstitutionCard card;
  card.id = "i1";
  card.name = "Bank";
  card.institution_type = "payment_platform";
  card.sort_order = -3;
  card.asset_count = 3;
  card.net_worth = 250;
  card.stale_count = 1;
  EXPECT_EQ(
      to_text(card),
      R"({"id":"i1","name":"Bank","institutionType":"payment_platform","sortOrder":-3,"isVisible":true,)"
      R"("assetCount":3,"archivedCount":0,"netWorth":250.0,"pnl":0.0,"pnlPct":0.0,"xirr":null,)"
      R"("allocationPct":0.0,"staleCount":1,"sparkline":[]})");
  // Once set, the icon is written between institutionType and sortOrder and not at the end. With
  // no icon, the text above shows no key for it.
  card.icon = "bank.svg";
  card.sparkline = {{"2024-05-06", 1.25}};
  EXPECT_TRUE(to_text(card).starts_with(
      R"({"id":"i1","name":"Bank","institutionType":"payment_platform","icon":"bank.svg","sortOrder":-3,)"));
  EXPECT_TRUE(to_text(card).ends_with(R"("sparkline":[{"date":"2024-05-06","netWorth":1.25}]})"));
}

TEST(AnalysisJson, SummaryMatricesAndPoints) {
  PortfolioSummary summary;
  summary.total_assets = 250;
  // The sign of a negative zero survives as -0.0.
  summary.by_nature = {{"Liability", 2, -0.0}};
  EXPECT_EQ(to_text(summary),
            R"({"totalAssets":250.0,"totalLiabilities":0.0,"netWorth":0.0,)"
            R"("byNature":[{"nature":"Liability","count":2,"totalValue":-0.0}],"byLiquidity":[],"byRisk":[],)"
            R"("byCurrency":[],"overallXirr":null,"latestSnapshotTime":null})");

  RiskMatrix risk;
  risk.medium = {1, 5, kInf};
  EXPECT_EQ(to_text(risk), R"({"low":{"count":0,"totalValue":0.0,"percentage":0.0},)"
                           R"("medium":{"count":1,"totalValue":5.0,"percentage":null},)"
                           R"("high":{"count":0,"totalValue":0.0,"percentage":0.0}})");
  // The matrix keys are snake_case although the fields inside each cell are camelCase.
  EXPECT_TRUE(to_text(LiquidityMatrix{}).starts_with(R"({"very_high":{)"));
  EXPECT_TRUE(
      to_text(LiquidityMatrix{}).ends_with(R"("low":{"count":0,"totalValue":0.0,"percentage":0.0}})"));

  // Very large and small doubles are pinned too: 1e16 gets an exponent without ".0", while 0.00001
  // is written out. The switch to an exponent lies below that, as 1e-7 in kBarePosition shows.
  EXPECT_EQ(to_text(NetWorthPoint{"2024-01-01", 1e16, 0.00001, -1.5}),
            R"({"date":"2024-01-01","totalAssets":1e16,"totalLiabilities":0.00001,"netWorth":-1.5})");

  // Decimals are written as JSON strings with their trailing zeros, so no digit passes through a
  // double. This point also uses snake_case keys, unlike NetWorthPoint.
  const auto amount = platform::Decimal::parse("-12.3400");
  ASSERT_TRUE(amount);
  EXPECT_EQ(to_text(TimelinePoint{*platform::time::Date::from_ymd(2024, 2, 5), *amount, *amount}),
            R"({"date":"2024-02-05","total_amount":"-12.3400","total_base_amount":"-12.3400"})");
}

TEST(AnalysisJson, OverviewNestsItsParts) {
  PortfolioOverview overview;
  overview.summary.overall_xirr = 0.1;
  overview.categories = {{"c1", "i1", "Funds", 2}};
  EXPECT_EQ(
      to_text(overview),
      R"({"summary":{"totalAssets":0.0,"totalLiabilities":0.0,"netWorth":0.0,"byNature":[],"byLiquidity":[],)"
      R"("byRisk":[],"byCurrency":[],"overallXirr":0.1,"latestSnapshotTime":null},"institutions":[],)"
      R"("holdings":[],"categories":[{"id":"c1","institutionId":"i1","name":"Funds","sortOrder":2}]})");
}

TEST(AnalysisJson, PositionValueSortsItsKeysAndKeepsTheOmissions) {
  LatestPosition p = bare_position();
  p.maturity_date = "2030-01-01";
  const nlohmann::json value = to_value(p);
  // The 27 keys of kBarePosition plus maturityDate; the two attributes left unset add none.
  EXPECT_EQ(value.size(), 28u);
  EXPECT_FALSE(value.contains("tickerSymbol"));
  // The value is const, and operator[] on a const JSON object requires the key to exist. The size
  // check above covers the case where it was dropped.
  EXPECT_TRUE(value["xirr"].is_null());
  const std::string text = write_value(value);
  EXPECT_TRUE(text.starts_with(R"({"absolutePnl":3.5,"absolutePnlPct":null,"adjustedCostBasis":1.0,)"))
      << text;
  EXPECT_TRUE(text.ends_with(R"("unitPrice":0.5,"xirr":null})")) << text;
}

// Rows leave every absent value out; a present non-finite float is null.
TEST(McpRowJson, AbsentValuesLeaveTheirKeyOut) {
  EXPECT_EQ(to_text(InstitutionRow{"i1", "Bank", "bank", std::nullopt, 2, false}),
            R"({"id":"i1","name":"Bank","institution_type":"bank","sort_order":2,"is_visible":false})");
  EXPECT_EQ(to_text(CategoryRow{"c1", "i1", "Funds", -1}),
            R"({"id":"c1","institution_id":"i1","name":"Funds","sort_order":-1})");
  EXPECT_EQ(to_text(LifeEventRow{"e1", "2024-01-01", "T", std::nullopt, "c", "u"}),
            R"({"id":"e1","event_date":"2024-01-01","title":"T","created_at":"c","updated_at":"u"})");
  // The amounts are carried as text, so "1.50" times "100.000" stays "150.00000" with all five
  // decimals. The absent value and the trailing TextOwner leave no trace in the output.
  EXPECT_EQ(
      to_text(SnapshotRow{"s1", "a1", "2024-02-05", "1.50", "100.000", "150.00000", "USD", "7.10",
                          std::nullopt, "2024-02-05 10:00:00", "2024-02-05 10:00:00", TextOwner()}),
      R"({"id":"s1","asset_id":"a1","snapshot_date":"2024-02-05","quantity":"1.50","unit_price":"100.000",)"
      R"("amount":"150.00000","currency":"USD","exchange_rate":"7.10","created_at":"2024-02-05 10:00:00",)"
      R"("updated_at":"2024-02-05 10:00:00"})");

  AssetRow asset;
  asset.id = "a1";
  asset.category_id = "c1";
  asset.name = "Fund";
  asset.currency = "USD";
  asset.current_quantity = 1;
  asset.status = "Active";
  asset.nature = "Asset";
  asset.liquidity = "VeryHigh";
  asset.risk = "Low";
  EXPECT_EQ(
      to_text(asset),
      R"({"id":"a1","category_id":"c1","name":"Fund","currency":"USD","current_quantity":1.0,)"
      R"("current_unit_price":0.0,"current_market_value":0.0,"current_base_market_value":0.0,"status":"Active",)"
      R"("nature":"Asset","liquidity":"VeryHigh","risk":"Low","tags":[],"adjusted_cost_basis":0.0,)"
      R"("adjusted_cost_basis_base":0.0})");

  // The attributes are a JSON object of their own, written with sorted keys: interest_rate moves
  // ahead of maturity_date. Leaving out absent values does not reach inside it, so "note":null
  // stays.
  asset.attributes =
      nlohmann::json::parse(R"({"maturity_date":"2030-01-01","interest_rate":0.5,"note":null})");
  // This optional is set, so its key appears, with null for the infinity.
  asset.last_snapshot_value = kInf;
  asset.created_at = "2024-01-01 00:00:00";
  EXPECT_TRUE(to_text(asset).ends_with(
      R"("tags":[],"attributes":{"interest_rate":0.5,"maturity_date":"2030-01-01","note":null},)"
      R"("adjusted_cost_basis":0.0,"adjusted_cost_basis_base":0.0,"last_snapshot_value":null,)"
      R"("created_at":"2024-01-01 00:00:00"})"))
      << to_text(asset);
}

TEST(McpRowJson, GenericValuesListKeysInByteOrder) {
  EXPECT_EQ(write_value(to_value(ExchangeRateRow{"USD", "2024-01-01", "7.1000"})),
            R"({"currency_code":"USD","date":"2024-01-01","rate":"7.1000"})");
  // In direct text name comes second; here it follows institution_type and is_visible, because the
  // generic value sorts its keys.
  EXPECT_EQ(write_value(to_value(InstitutionRow{"i1", "Bank", "bank", std::nullopt, 2, true})),
            R"({"id":"i1","institution_type":"bank","is_visible":true,"name":"Bank","sort_order":2})");
  AssetRow asset;
  asset.id = "a1";
  // The NaN must become null while the unset attributes stay out, so absence and an unwritable
  // number remain distinct on this path as well.
  asset.current_quantity = kNaN;
  const std::string text = write_value(to_value(asset));
  EXPECT_TRUE(text.starts_with(R"({"adjusted_cost_basis":0.0,)")) << text;
  EXPECT_NE(text.find(R"("current_quantity":null)"), std::string::npos) << text;
  EXPECT_EQ(text.find("attributes"), std::string::npos);
}

}  // namespace
}  // namespace zantel_lib::model
