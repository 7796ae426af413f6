/*
 * Replays dated valuations, each a quantity and a unit price, through PositionWalk and checks the
 * position they add up to. The walk infers purchases and sales from the change in quantity between
 * valuations and keeps the cost basis, the money moved and the realized profit. The valuations are
 * fed in date order.
 */
#include "model/position_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zantel_lib::model {
namespace {

struct Valuation {
  int day;
  double quantity;
  double unit_price;
};

Position<int> replay(const std::vector<Valuation>& valuations) {
  PositionWalk<int> walk;
  for (const auto& v : valuations) walk.add(v.day, v.quantity, v.unit_price);
  return walk.position();
}

TEST(PositionWalk, BuysAddAtTheirPriceAndASaleKeepsTheBasisInProportion) {
  // 10 at 5, 5 more at 6, then 10 sold at 8: basis 50 + 30 = 80; the sale keeps a third of it.
  const auto p = replay({{1, 10, 5}, {2, 15, 6}, {3, 5, 8}});
  EXPECT_DOUBLE_EQ(p.quantity, 5);
  EXPECT_DOUBLE_EQ(p.unit_price, 8);
  EXPECT_DOUBLE_EQ(p.market_value, 40);
  // Invested counts purchases at their own prices, 10 x 5 + 5 x 6. Withdrawn counts the sale at
  // its price, 10 x 8, so the two match here by coincidence of the numbers.
  EXPECT_DOUBLE_EQ(p.invested, 80);
  EXPECT_DOUBLE_EQ(p.withdrawn, 80);
  EXPECT_NEAR(p.cost_basis, 80.0 / 3, 1e-9);
  EXPECT_NEAR(p.realized_pnl, 80 - 160.0 / 3, 1e-9);  // proceeds 80 less the basis sold
  // The value on day 2, 15 x 6, is the one before the latest date.
  EXPECT_EQ(p.last_snapshot_value, 90);
  EXPECT_EQ(p.last_snapshot_time, 2);
  EXPECT_EQ(p.latest_snapshot_time, 3);
}

// The value is the decimal product of quantity and price, as the stored amount is, not the binary one.
TEST(PositionWalk, AValueIsTheDecimalProductOfQuantityAndPrice) {
  struct Case {
    double quantity, unit_price, value;
  };
  const Case cases[] = {{6, 0.0375, 0.225}, {3, 0.335, 1.005}, {7, 0.145, 1.015}, {1, 1.005, 1.005}};
  for (const Case& c : cases) {
    const auto first = replay({{1, c.quantity, c.unit_price}});
    // Compared with EXPECT_EQ because a difference in the last bit is exactly what this test looks
    // for; EXPECT_DOUBLE_EQ would let it through.
    EXPECT_EQ(first.market_value, c.value) << c.quantity << " x " << c.unit_price;
    EXPECT_EQ(first.cost_basis, c.value) << c.quantity << " x " << c.unit_price;
    // Repeating the quantity on day 2 trades nothing and turns day 1's value into
    // last_snapshot_value, which must be the same decimal product.
    const auto later = replay({{1, c.quantity, c.unit_price}, {2, c.quantity, 1}});
    EXPECT_EQ(later.last_snapshot_value, c.value) << c.quantity << " x " << c.unit_price;
  }
}

TEST(PositionWalk, ChangesWithinTheThresholdAndSalesFromNothingMoveNoMoney) {
  struct Case {
    const char* name;
    std::vector<Valuation> valuations;
    double cost_basis;
    double invested;
    double withdrawn;
  };
  // A change of 0.00009 is ignored, yet the opening 0.00005 is still invested: 0.00005 x 100 =
  // 0.005. The sale that follows it clears the basis without booking proceeds or profit.
  const Case cases[] = {
      {"a price change alone", {{1, 10, 5}, {2, 10, 7}}, 50, 50, 0},
      {"a quantity change within the threshold", {{1, 10, 5}, {2, 10.00009, 5}}, 50, 50, 0},
      {"a sale from next to nothing clears the basis", {{1, 0.00005, 100}, {2, -0.5, 100}}, 0, 0.005, 0},
      {"nothing held at first", {}, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const auto p = replay(c.valuations);
    EXPECT_DOUBLE_EQ(p.cost_basis, c.cost_basis) << c.name;
    EXPECT_DOUBLE_EQ(p.invested, c.invested) << c.name;
    EXPECT_DOUBLE_EQ(p.withdrawn, c.withdrawn) << c.name;
    EXPECT_DOUBLE_EQ(p.realized_pnl, 0) << c.name;
  }
}

TEST(PositionWalk, TheLastValuationBeforeTheLatestDateIgnoresValuationsOfTheSameDay) {
  // Both valuations fall on day 1, so no earlier date exists and the value stays empty.
  const auto same_day = replay({{1, 1, 10}, {1, 2, 10}});
  EXPECT_EQ(same_day.last_snapshot_value, std::nullopt);
  EXPECT_EQ(same_day.latest_snapshot_time, 1);

  const auto later = replay({{1, 1, 10}, {2, 2, 10}, {2, 3, 10}});
  EXPECT_EQ(later.last_snapshot_value, 10);  // day 1's value, not the first of day 2
  EXPECT_EQ(later.last_snapshot_time, 1);
  EXPECT_DOUBLE_EQ(later.market_value, 30);
}

}  // namespace
}  // namespace zantel_lib::model
