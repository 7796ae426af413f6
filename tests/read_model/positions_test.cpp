// Positions with their XIRR cash flows: the flows a valuation history implies, the built position and
// the orders positions sort in.
#include "read_model/positions.h"

#include <gtest/gtest.h>

#include "model/analysis_json.h"
#include "platform/json/record.h"

namespace zantel_lib::read_model {
namespace {

using model::AssetLiquidity;
using model::AssetNature;
using model::AssetRisk;
using test::days_from_today;

// The row views the texts it is given: they must outlive it.
model::SnapshotRow valuation(std::string_view date, std::string_view quantity, std::string_view unit_price) {
  model::SnapshotRow s;
  s.snapshot_date = date;
  s.quantity = quantity;
  s.unit_price = unit_price;
  return s;
}

// "date amount" per flow, or "none".
std::vector<std::string> flows(const std::vector<model::SnapshotRow>& history, double current) {
  // A history that yields no flow list at all becomes "none", which keeps it distinct from a list
  // that is merely empty.
  auto built = read_model::xirr_cash_flows(history, current);
  if (!built) return {"none"};
  std::vector<std::string> out;
  for (const auto& f : *built) out.push_back(f.date.to_string() + " " + fmt::format("{}", f.amount));
  return out;
}

// A flow is the change in quantity times that valuation's price, negative for a purchase. The
// first valuation counts as a purchase from zero: 10 × 1 gives -10. The first case lists its
// history newest first, yet the flow takes January's price, so the order of the input doesn't
// matter. A fall from 10 to 4 at price 2 returns 6 × 2 = 12. The current value is added as a sale
// today unless it is negligible, as 0 and 0.00005 are.
TEST(XirrCashFlows, QuantityChangesTradeAtTheirPriceAndTheHoldingIsSoldToday) {
  // The closing flow carries the current date, so the expected text has to be worked out at run
  // time.
  const auto today = days_from_today(0);
  using V = std::vector<std::string>;
  struct Case {
    std::string what;
    std::vector<model::SnapshotRow> history;
    double current;
    V expected;
  };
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

// Without a purchase, or without any money coming back, there is no rate to solve for. The first
// call has just a current value, the second just a purchase. The third buys twice, and its current
// value is too small to count as a sale.
TEST(CalculateXirr, NeedsFlowsOfBothSigns) {
  EXPECT_FALSE(read_model::calculate_xirr({}, 100));
  EXPECT_FALSE(read_model::calculate_xirr(std::vector{valuation("2024-01-01", "1", "5")}, 0));
  EXPECT_FALSE(read_model::calculate_xirr(
      std::vector{valuation("2024-01-01", "1", "5"), valuation("2024-02-01", "2", "5")}, 0.00005));
  // The row views this string, so the local keeps the text alive through the call. Paying 1000
  // exactly 365 days ago and holding 1100 today gives 1100 / 1000 - 1 = 0.1.
  const auto year_ago = days_from_today(-365);
  auto rate = read_model::calculate_xirr(std::vector{valuation(year_ago, "10", "100")}, 1100);
  ASSERT_TRUE(rate);
  EXPECT_NEAR(*rate, 0.1, 1e-9);
}

// `id` is a literal: the row's views outlive it.
model::AssetRow row(std::string_view id, double base, double market, double cost_base) {
  model::AssetRow r;
  // Name and id share one text, so the last part of a position's full path is its id here.
  r.id = r.name = id;
  r.current_base_market_value = base;
  r.current_market_value = market;
  r.adjusted_cost_basis_base = cost_base;
  return r;
}

// The values counted are 100, 50 (the market value, as the base is 0) and 300, in total 450. Hence
// c gets 300 / 450 = 66.67 % and b gets 50 / 450 = 11.11 %. Positions come back by descending
// value, so the indexes below follow c, a, b and not the input.
TEST(BuildPosition, AllocationUsesTheMarketValueWhenTheBaseIsZero) {
  // With empty lookups no category or institution can be found, and both parts of the path read
  // Unknown.
  read_model::PositionLookups none;
  auto positions = read_model::build_position(
      std::vector{row("a", 100, 100, 0), row("b", 0, 50, 20), row("c", 300, 1, 0)}, none);
  ASSERT_EQ(positions.size(), 3u);
  EXPECT_EQ(positions[0].id, "c");
  EXPECT_EQ(positions[0].portfolio_allocation_pct, 66.67);
  EXPECT_EQ(positions[1].id, "a");
  EXPECT_EQ(positions[2].base_market_value, 50);
  EXPECT_EQ(positions[2].portfolio_allocation_pct, 11.11);
  EXPECT_EQ(positions[2].absolute_pnl, -20);  // the row's own base value, without the fallback
  // The loss is measured against the cost: -20 / 20 = -100 %.
  EXPECT_EQ(positions[2].absolute_pnl_pct, -100);
  EXPECT_EQ(positions[2].full_path, "Unknown > Unknown > b");

  // The total is -100 + 50 = -50. A total below zero gives both rows a share of 0, including the
  // one with a positive value.
  auto negative = read_model::build_position(std::vector{row("a", -100, -100, 0), row("b", 50, 50, 0)}, none);
  EXPECT_EQ(negative[0].portfolio_allocation_pct, 0);
  EXPECT_EQ(negative[1].portfolio_allocation_pct, 0);
}

TEST(SortPositions, StableByEachKeyWithAbsentXirrLast) {
  auto make = [](std::string name, double value, double pnl, std::optional<double> xirr) {
    model::LatestPosition p;
    p.name = std::move(name);
    // Value and allocation are set to the same number, so those two keys must give the same order
    // below.
    p.base_market_value = p.portfolio_allocation_pct = value;
    p.absolute_pnl = pnl;
    p.xirr = xirr;
    return p;
  };
  // b and ab tie on value, and b and C both lack a rate. Their order in this list decides how they
  // come out, so moving entries changes the expected texts.
  const std::vector<model::LatestPosition> list{make("b", 10, 3, std::nullopt), make("a", 30, 1, 0.2),
                                                make("C", 20, 2, std::nullopt), make("ab", 10, 5, -0.5)};
  auto order = [&](read_model::PositionSortKey key) {
    std::string out;
    for (const auto& p : read_model::sort_positions(list, key)) out += p.name + " ";
    return out;
  };
  // Names compare by character code, which puts the capital C before the lower-case letters. The
  // numeric keys sort in descending order.
  EXPECT_EQ(order(read_model::PositionSortKey::Name), "C a ab b ");
  EXPECT_EQ(order(read_model::PositionSortKey::MarketValue), "a C b ab ");
  EXPECT_EQ(order(read_model::PositionSortKey::Allocation), "a C b ab ");
  EXPECT_EQ(order(read_model::PositionSortKey::Pnl), "ab b C a ");
  // A missing rate comes after even the negative -0.5, and the two missing ones keep their list
  // order.
  EXPECT_EQ(order(read_model::PositionSortKey::Xirr), "a ab b C ");
}

}  // namespace
}  // namespace zantel_lib::read_model
