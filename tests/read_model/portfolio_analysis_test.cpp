// The summary and the risk and liquidity matrices over hand-built rows, compared as exact JSON text.
#include "read_model/portfolio_analysis.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "model/analysis_json.h"
#include "platform/json/record.h"

namespace zantel_lib::read_model {
namespace {

// The texts are literals: a row's views outlive it.
model::AssetRow row(std::string_view nature, std::string_view liquidity, std::string_view risk,
                    std::string_view currency, double base, double market,
                    std::optional<std::string_view> latest = std::nullopt) {
  // Nature, liquidity and risk go in exactly as given, with no check or conversion, so the tests
  // can feed spellings such as low or Fluid. A row made without a latest argument has no snapshot
  // time.
  model::AssetRow r;
  r.nature = nature;
  r.liquidity = liquidity;
  r.risk = risk;
  r.currency = currency;
  r.current_base_market_value = base;
  r.current_market_value = market;
  r.latest_snapshot_time = latest;
  return r;
}

// Four rows chosen for their differences. The second has a base value of 300 but a market value of
// 40, so a sum over the wrong field shows at once. The third has a base value of 0, and its market
// value of 50 counts instead. The static vector outlives the call, so the returned reference stays
// valid.
const std::vector<model::AssetRow>& portfolio() {
  static const std::vector<model::AssetRow> rows{
      row("Asset", "VeryHigh", "Low", "CNY", 100, 100, "2024-04-30"),
      row("Asset", "High", "High", "USD", 300, 40, "2024-05-01"),
      row("Liability", "Low", "low", "CNY", 0, 50),
      row("Debt", "Fluid", "Medium", "CNY", 25, 25),
  };
  return rows;
}

// Assets are 100 + 300 = 400. Debt counts as a liability, so liabilities are 50 + 25 = 75 and the
// net worth is 325. Groups are keyed by the text as stored, which keeps Low and low apart, and
// they come in descending order of total: USD 300 before CNY 100 + 50 + 25 = 175. The snapshot
// time is the later of the two that are present.
TEST(PortfolioSummary, GoldenTotalsAndGroups) {
  EXPECT_EQ(
      platform::json::to_text(read_model::compute_portfolio_summary(portfolio())),
      R"({"totalAssets":400.0,"totalLiabilities":75.0,"netWorth":325.0,)"
      R"("byNature":[{"nature":"Asset","count":2,"totalValue":400.0},)"
      R"({"nature":"Liability","count":1,"totalValue":50.0},{"nature":"Debt","count":1,"totalValue":25.0}],)"
      R"("byLiquidity":[{"liquidity":"High","count":1,"totalValue":300.0},)"
      R"({"liquidity":"VeryHigh","count":1,"totalValue":100.0},{"liquidity":"Low","count":1,"totalValue":50.0},)"
      R"({"liquidity":"Fluid","count":1,"totalValue":25.0}],)"
      R"("byRisk":[{"risk":"High","count":1,"totalValue":300.0},{"risk":"Low","count":1,"totalValue":100.0},)"
      R"({"risk":"low","count":1,"totalValue":50.0},{"risk":"Medium","count":1,"totalValue":25.0}],)"
      R"("byCurrency":[{"currency":"USD","count":1,"totalValue":300.0},)"
      R"({"currency":"CNY","count":3,"totalValue":175.0}],)"
      R"("overallXirr":null,"latestSnapshotTime":"2024-05-01"})");
}

TEST(PortfolioSummary, RoundsTheExactSumOfTheValuesNotTheParts) {
  // Each 1.005 alone rounds to 1.01, three of them to 3.03; their binary sum 3.0149999999999997 would
  // round to 3.01, their exact sum 3.015 rounds to 3.02.
  std::vector<model::AssetRow> rows(3, row("Asset", "High", "Low", "CNY", 1.005, 1.005));
  // The liability brings the list's total to 4.015 and gives the net worth something to subtract.
  rows.push_back(row("Liability", "High", "High", "EUR", 1, 1));
  const auto summary = read_model::compute_portfolio_summary(rows);
  ASSERT_EQ(summary.by_currency.size(), 2u);
  EXPECT_EQ(summary.by_currency[0].total_value, 3.02);
  EXPECT_EQ(summary.by_currency[1].total_value, 1);
  EXPECT_EQ(summary.total_assets, 3.02);
  EXPECT_EQ(summary.net_worth, 2.02);  // 3.015 - 1, where the binary difference gives 2.01
  const auto risk = read_model::compute_risk_matrix(rows);
  EXPECT_EQ(risk.low.total_value, 3.02);
  // The share divides the rounded bucket total by the unrounded total of the list. Unrounded on
  // both sides it would be 75.09, rounded on both sides 75.12.
  EXPECT_EQ(risk.low.percentage, 75.22);  // 3.02 of 4.015
  // The four rows are all High in liquidity, so this bucket holds 3.015 + 1 = 4.015, which rounds
  // up.
  EXPECT_EQ(read_model::compute_liquidity_matrix(rows).high.total_value, 4.02);
}

// The currencies arrive as USD, EUR, CNY, so a result that kept the order of arrival would fail.
// Levels are ordered as plain text too, which puts Low before Medium.
TEST(PortfolioSummary, EqualTotalsComeInAscendingOrderOfTheirText) {
  const std::vector<model::AssetRow> rows{row("Asset", "Low", "High", "USD", 10, 10),
                                          row("Asset", "High", "Low", "EUR", 10, 10),
                                          row("Asset", "Medium", "Medium", "CNY", 10, 10)};
  const auto summary = read_model::compute_portfolio_summary(rows);
  std::vector<std::string> currencies, liquidities, risks;
  for (const auto& group : summary.by_currency) currencies.push_back(group.currency);
  for (const auto& group : summary.by_liquidity) liquidities.push_back(group.liquidity);
  for (const auto& group : summary.by_risk) risks.push_back(group.risk);
  EXPECT_EQ(currencies, (std::vector<std::string>{"CNY", "EUR", "USD"}));
  EXPECT_EQ(liquidities, (std::vector<std::string>{"High", "Low", "Medium"}));
  EXPECT_EQ(risks, (std::vector<std::string>{"High", "Low", "Medium"}));
}

// The matrices have fixed buckets, unlike the summary's groups, and both odd spellings land in
// medium: low (50) joins Medium (25) for a risk bucket of 75, and Fluid (25) fills the medium
// liquidity bucket. Shares are of assets and liabilities added together, 475, not of the net worth
// of 325: 100 / 475 = 21.05 %.
TEST(Matrices, GoldenBucketsWithSharesOfTheWholeList) {
  EXPECT_EQ(platform::json::to_text(read_model::compute_risk_matrix(portfolio())),
            R"({"low":{"count":1,"totalValue":100.0,"percentage":21.05},)"
            R"("medium":{"count":2,"totalValue":75.0,"percentage":15.79},)"
            R"("high":{"count":1,"totalValue":300.0,"percentage":63.16}})");
  EXPECT_EQ(platform::json::to_text(read_model::compute_liquidity_matrix(portfolio())),
            R"({"very_high":{"count":1,"totalValue":100.0,"percentage":21.05},)"
            R"("high":{"count":1,"totalValue":300.0,"percentage":63.16},)"
            R"("medium":{"count":1,"totalValue":25.0,"percentage":5.26},)"
            R"("low":{"count":1,"totalValue":50.0,"percentage":10.53}})");
}

TEST(Matrices, EmptyOrNonPositiveTotalsGiveZeroShares) {
  const auto zero = R"({"count":0,"totalValue":0.0,"percentage":0.0})";
  EXPECT_EQ(platform::json::to_text(read_model::compute_risk_matrix({})),
            fmt::format(R"({{"low":{0},"medium":{0},"high":{0}}})", zero));
  EXPECT_EQ(platform::json::to_text(read_model::compute_portfolio_summary({})),
            R"({"totalAssets":0.0,"totalLiabilities":0.0,"netWorth":0.0,"byNature":[],"byLiquidity":[],)"
            R"("byRisk":[],"byCurrency":[],"overallXirr":null,"latestSnapshotTime":null})");
  // Plain division would give -10 / -10 = 100 %. A total that isn't above zero gives a share of 0
  // instead, while the bucket still reports its negative value.
  const std::vector<model::AssetRow> negative{row("Asset", "High", "Low", "CNY", -10, -10)};
  EXPECT_EQ(read_model::compute_liquidity_matrix(negative).high.percentage, 0);
  EXPECT_EQ(read_model::compute_liquidity_matrix(negative).high.total_value, -10);
}

}  // namespace
}  // namespace zantel_lib::read_model
