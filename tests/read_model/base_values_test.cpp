// A listing converted into the base currency reads every foreign asset's newest valuation in one query;
// each row must come out as it does converted alone, which reads its own newest valuation.
#include "read_model/base_values.h"

#include <gtest/gtest.h>

#include "read_model/asset_queries.h"
#include "read_model/read_model_fixture.h"
#include "read_model/snapshot_queries.h"

namespace zantel_lib::read_model {
namespace {

using test::ReadModelDb;

TEST(BaseValues, AListingConvertsEachRowAsItConvertsAlone) {
  ReadModelDb db;
  db.base_currency("CNY");
  db.rate("USD", "2024-01-01", "6.5");
  db.institution("i1", "Bank");
  db.category("c1", "i1", "Funds");
  const auto asset = [&](const std::string& name, const std::string& currency) {
    return db.asset("c1", name, model::AssetNature::Asset, model::AssetLiquidity::Medium,
                    model::AssetRisk::Medium, currency);
  };
  // Foreign assets whose newest valuation has a rate of its own, one whose newest rate is 0 and one
  // without valuations (both at the stored rate), and one in the base currency.
  std::map<std::string, double, std::less<>> expected_rate;
  for (int i = 0; i < 10; ++i) {
    const auto id = asset("Fund " + std::to_string(i), "USD");
    db.valuation(id, test::days_from_today(-2), "3", "10", "7.0");
    db.valuation(id, test::days_from_today(-1), std::to_string(2 + i), "10", std::to_string(7 + i) + ".5");
    expected_rate[id] = 7.5 + i;
  }
  const auto zero_rate = asset("Zero rate", "USD");
  db.valuation(zero_rate, test::days_from_today(-1), "4", "10", "0");
  expected_rate[zero_rate] = 6.5;
  expected_rate[asset("Never valued", "USD")] = 6.5;
  const auto home = asset("At home", "CNY");
  db.valuation(home, test::days_from_today(-1), "5", "10");
  expected_rate[home] = 1;

  auto listed = read_model::in_base(db.conn(), read_model::list_assets(db.conn(), std::nullopt));
  ASSERT_TRUE(listed) << listed.error().message();
  ASSERT_EQ(listed->size(), expected_rate.size());
  for (const auto& row : *listed) {
    SCOPED_TRACE(row.name);
    auto alone = read_model::list_assets(db.conn(), std::nullopt);
    ASSERT_TRUE(alone);
    auto same = std::ranges::find(*alone, row.id, &model::AssetRow::id);
    ASSERT_NE(same, alone->end());
    ASSERT_TRUE(read_model::convert_to_base(db.conn(), std::span(&*same, 1)));
    EXPECT_EQ(row.current_base_market_value, same->current_base_market_value);
    EXPECT_EQ(row.adjusted_cost_basis_base, same->adjusted_cost_basis_base);
    const auto rate = expected_rate.find(row.id);
    ASSERT_NE(rate, expected_rate.end());
    EXPECT_DOUBLE_EQ(row.current_base_market_value, row.current_market_value * rate->second);
  }
}

// A newest valuation whose stored rate a valuation could not take (zero, negative, no decimal, or one
// that rounds to zero) counts as none: the asset is valued at the stored rate, whether it is converted
// in a long listing, alone, or from its newest valuation as the overview and the asset detail read it.
TEST(BaseValues, ARateTheValuationRuleRefusesFallsBackToTheStoredRateOnEveryPath) {
  for (const std::string refused : {"0", "-7.5", "inf", "nan", "1e-40", "seven"}) {
    SCOPED_TRACE(refused);
    ReadModelDb db;
    db.base_currency("CNY");
    db.rate("USD", "2024-01-01", "6.5");
    db.institution("i1", "Bank");
    db.category("c1", "i1", "Funds");
    // Enough foreign assets for the listing to read their newest rates in one query.
    std::string odd;
    for (int i = 0; i < 10; ++i) {
      const auto id = db.asset("c1", "Fund " + std::to_string(i), model::AssetNature::Asset,
                               model::AssetLiquidity::Medium, model::AssetRisk::Medium, "USD");
      db.valuation(id, test::days_from_today(-2), "3", "10", "7.0");
      db.valuation(id, test::days_from_today(-1), "4", "10", i == 0 ? refused : "7.5");
      if (i == 0) odd = id;
    }
    auto listed = read_model::in_base(db.conn(), read_model::list_assets(db.conn(), std::nullopt));
    ASSERT_TRUE(listed) << listed.error().message();
    auto alone = read_model::get_asset(db.conn(), odd);
    ASSERT_TRUE(alone && *alone);
    auto newest = read_model::latest_snapshots(db.conn(), odd, 1);
    ASSERT_TRUE(newest && newest->size() == 1);
    const double at_newest = read_model::base_rate(db.conn(), **alone, "CNY", newest->back());
    ASSERT_TRUE(read_model::convert_to_base(db.conn(), std::span(&**alone, 1)));
    const auto in_listing = std::ranges::find(*listed, odd, &model::AssetRow::id);
    ASSERT_NE(in_listing, listed->end());
    EXPECT_EQ(at_newest, 6.5);
    EXPECT_EQ(in_listing->current_base_market_value, 40 * 6.5);
    EXPECT_EQ((*alone)->current_base_market_value, 40 * 6.5);
  }
}

}  // namespace
}  // namespace zantel_lib::read_model
