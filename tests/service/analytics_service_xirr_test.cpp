// An asset's XIRR: the cash flows a valuation history implies (quantity changes at their unit price, the
// current value held today).
#include <gtest/gtest.h>

#include "infra/db/transaction.h"
#include "platform/decimal/decimal_test_support.h"
#include "platform/time/clock.h"
#include "platform/xirr/xirr.h"
#include "service/analytics_service.h"
#include "service/portfolio_db.h"
#include "service/snapshot_service.h"

namespace zantel_lib::service::analytics_service {
namespace {

using platform::test::dec;
using platform::time::Date;

model::AssetSnapshot valuation(const Date& date, std::string_view quantity, std::string_view price) {
  model::AssetSnapshot s;
  s.snapshot_date = date;
  s.quantity = dec(quantity);
  s.unit_price = dec(price);
  return s;
}

model::Asset valued_at(double current) {
  model::Asset asset;
  asset.current_market_value = current;
  return asset;
}

// The rate of the flows written out, to compare with what the command builds.
double expected_rate(std::vector<platform::xirr::CashFlow> flows) {
  return *platform::xirr::xirr(flows);
}

TEST(AssetXirr, BuildsFlowsFromQuantityChangesAndTheCurrentValue) {
  const Date today = platform::time::today_local();
  const Date a = today.add_days(-300), b = today.add_days(-200), c = today.add_days(-100);
  struct Case {
    const char* what;
    std::vector<model::AssetSnapshot> snapshots;  // newest first, as the repository gives them
    double current;
    std::optional<double> expected;
  };
  for (const auto& k : std::vector<Case>{
           {"price change makes no flow",
            {valuation(b, "10", "120"), valuation(a, "10", "100")},
            1200,
            expected_rate({{a, -1000}, {today, 1200}})},
           {"buys and sells at their prices",
            {valuation(c, "5", "120"), valuation(b, "15", "110"), valuation(a, "10", "100")},
            600,
            expected_rate({{a, -1000}, {b, -550}, {c, 1200}, {today, 600}})},
           {"single valuation held at cost", {valuation(a, "10", "100")}, 1000, 0.0},
           {"single valuation, nothing held", {valuation(a, "10", "100")}, 0, std::nullopt},
           {"sold out, nothing held",
            {valuation(b, "0", "130"), valuation(a, "10", "100")},
            0,
            expected_rate({{a, -1000}, {b, 1300}})},
           {"only purchases, a dust value",
            {valuation(b, "20", "100"), valuation(a, "10", "100")},
            0.00005,
            std::nullopt},
           {"quantity dust makes no flow",
            {valuation(b, "10.00005", "100"), valuation(a, "10", "100")},
            0,
            std::nullopt},
           {"no valuations", {}, 1000, std::nullopt},
       }) {
    const auto got = asset_xirr(valued_at(k.current), k.snapshots);
    ASSERT_EQ(got.has_value(), k.expected.has_value()) << k.what;
    if (got) {
      EXPECT_NEAR(*got, *k.expected, 1e-9) << k.what;
    }
  }
}

// The stored form reads the asset and its valuations in one read scope: inside a caller's transaction it
// sees that transaction's writes and leaves it open; on its own it leaves no transaction behind.
TEST(AssetXirr, StoredAssetIsReadWithinTheCallersTransaction) {
  zantel_test::PortfolioDb db;
  const auto asset = db.add_asset("fund");
  const Date today = platform::time::today_local();

  const auto unknown = calculate_asset_xirr(db.db(), platform::uuid::Uuid::new_v4());
  ASSERT_TRUE(unknown) << unknown.error().full();
  EXPECT_EQ(*unknown, std::nullopt);
  EXPECT_TRUE(db.db().is_autocommit());

  auto outer = infra::db::Transaction::begin(db.db());
  ASSERT_TRUE(outer) << outer.error().full();
  for (const auto& [days, price] : {std::pair{-365, "100"}, std::pair{-10, "120"}}) {
    ASSERT_TRUE(snapshot_service::upsert_snapshot(db.db(), asset.id, today.add_days(days), dec("10"),
                                                  dec(price), "CNY", dec("1"), std::nullopt));
  }
  const auto inside = calculate_asset_xirr(db.db(), asset.id);
  ASSERT_TRUE(inside) << inside.error().full();
  ASSERT_TRUE(inside->has_value());
  EXPECT_NEAR(**inside, 0.2, 1e-9);
  EXPECT_FALSE(db.db().is_autocommit());
  ASSERT_TRUE(outer->commit());

  const auto after = calculate_asset_xirr(db.db(), asset.id);
  ASSERT_TRUE(after) << after.error().full();
  EXPECT_EQ(*after, *inside);
  EXPECT_TRUE(db.db().is_autocommit());
}

}  // namespace
}  // namespace zantel_lib::service::analytics_service
