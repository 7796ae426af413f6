/*
 * Exercises the asset service on the fixture's database: which names may repeat, how a new asset's
 * value and cost basis are filled in, and how amounts convert to a base currency. Creation tests
 * pass drafts to the service and check the returned id, the error text or the row read back.
 * Conversion tests instead change an Asset in memory, field by field, and collect currencies that
 * had no rate in a set owned by the caller. That set is not cleared between calls, so one set can
 * serve many assets.
 */
#include "service/asset_service.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "infra/repo/exchange_rate_repo.h"
#include "platform/log/log_capture.h"
#include "platform/time/clock.h"
#include "service/portfolio_db.h"
#include "service/scoped_env.h"
#include "service/snapshot_service.h"
#include "support/loopback_http_server.h"

namespace zantel_test {
namespace {

using zl::model::Asset;
using zl::platform::uuid::Uuid;
namespace asset_service = zl::service::asset_service;

class AssetServiceTest : public ::testing::Test {
 protected:
  // Each draft lands in the fixture's own category, so two drafts with one name collide unless the
  // caller changes category_id. The id is left for create_asset to return.
  Asset draft(std::string name, double quantity = 0, double price = 1, double value = 0, double cost = 0) {
    Asset a;
    a.category_id = db_.category().id;
    a.name = std::move(name);
    a.currency = "CNY";
    a.current_quantity = quantity;
    a.current_unit_price = price;
    a.current_market_value = value;
    a.adjusted_cost_basis = cost;
    return a;
  }

  PortfolioDb db_;
};

TEST_F(AssetServiceTest, AssetNamesAreUniqueWithinTheirCategoryExactly) {
  ASSERT_TRUE(asset_service::create_asset(db_.db(), draft("Cash")));
  auto again = asset_service::create_asset(db_.db(), draft("Cash"));
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message(), "同一类别下已存在名为 \"Cash\" 的资产");
  // The name check compares text exactly: a different letter case or a trailing space makes a new
  // name, with no trimming or folding first.
  EXPECT_TRUE(asset_service::create_asset(db_.db(), draft("cash")));
  EXPECT_TRUE(asset_service::create_asset(db_.db(), draft("Cash ")));

  // Archived assets still hold their name.
  ASSERT_TRUE(db_.db().execute_batch("UPDATE assets SET status = 'archived';"));
  EXPECT_FALSE(asset_service::create_asset(db_.db(), draft("Cash")));

  // A second category in the same institution shows that the name check stops at the category, not
  // the institution. The default Uuid() leaves the choice of id to the service.
  zl::model::AssetCategory other{Uuid(), db_.category().institution_id, "Other", 1};
  auto other_id = asset_service::create_category(db_.db(), other);
  ASSERT_TRUE(other_id);
  auto elsewhere = draft("Cash");
  elsewhere.category_id = *other_id;
  EXPECT_TRUE(asset_service::create_asset(db_.db(), elsewhere));
}

TEST_F(AssetServiceTest, CategoryNamesAreUniqueWithinTheirInstitution) {
  // The fixture's category is itself called "Cash", as the expected message shows, so reusing its
  // name within its institution must fail.
  zl::model::AssetCategory category{Uuid(), db_.category().institution_id, db_.category().name, 0};
  auto taken = asset_service::create_category(db_.db(), category);
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error().message(), "同一机构下已存在名为 \"Cash\" 的类别");
  category.name = "Stocks";
  auto id = asset_service::create_category(db_.db(), category);
  ASSERT_TRUE(id);
  EXPECT_FALSE(id->is_nil());
}

TEST_F(AssetServiceTest, InstitutionsMayShareANameAndKeepAGivenId) {
  zl::model::Institution bank{Uuid(), "Bank", {}, std::nullopt, 0, true};
  zl::platform::log::Capture log;
  // Both calls pass the same struct with a nil id, and each gets a fresh one, so nothing but the
  // id tells the two institutions apart.
  auto first = asset_service::create_institution(db_.db(), bank);
  auto second = asset_service::create_institution(db_.db(), bank);
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  EXPECT_TRUE(log.contains("Service: create_institution success, id: " + first->to_string()));

  const auto given = Uuid::new_v4();
  // An id that is not nil is stored as given. A second insert with it is therefore refused, with a
  // general message, since no name rule exists to report.
  bank.id = given;
  EXPECT_EQ(asset_service::create_institution(db_.db(), bank).value(), given);
  auto duplicate = asset_service::create_institution(db_.db(), bank);
  ASSERT_FALSE(duplicate);
  EXPECT_EQ(duplicate.error().message(), "Failed to create institution");
}

TEST_F(AssetServiceTest, CostBasisIsFilledOnlyWhenZero) {
  struct Case {
    double quantity, price, value, cost;
    double stored_value, stored_cost;
  };
  // The cost basis gates both steps. In the first row 10 × 2.5 = 25 fills the value, which then
  // fills the cost. In the third, 4 × 9 = 36 is ignored because 300 was given. In the last, cost
  // 120 is set, so the value stays 0 although quantity × price is 25.
  const Case cases[] = {
      {10, 2.5, 0, 0, 25, 25},    // market value from quantity × price, then the cost basis
      {0, 1, 0, 0, 0, 0},         // what the page sends for a new asset
      {4, 9, 300, 0, 300, 300},   // a given market value is kept
      {10, 2.5, 0, 120, 0, 120},  // a given cost basis leaves both alone
  };
  int n = 0;
  for (const auto& c : cases) {
    // Every case is stored in the same category, so the names are numbered to pass the uniqueness
    // check.
    auto id = asset_service::create_asset(
        db_.db(), draft("A" + std::to_string(n++), c.quantity, c.price, c.value, c.cost));
    ASSERT_TRUE(id);
    const auto stored = db_.stored(*id);
    EXPECT_EQ(stored.current_market_value, c.stored_value);
    EXPECT_EQ(stored.adjusted_cost_basis, c.stored_cost);
  }
}

TEST_F(AssetServiceTest, UpdateStoresWhatItIsGivenWithoutRules) {
  auto a = asset_service::create_asset(db_.db(), draft("A"));
  auto b = asset_service::create_asset(db_.db(), draft("B"));
  ASSERT_TRUE(a && b);
  auto renamed = db_.stored(*b);
  renamed.name = "A";
  // Creating a second "A" here would be refused, but update does not repeat that check, so a
  // caller that needs unique names must check before renaming.
  ASSERT_TRUE(asset_service::update_asset(db_.db(), renamed));
  EXPECT_EQ(db_.stored(*b).name, "A");
  auto nobody = renamed;
  nobody.id = Uuid::new_v4();
  // An id that matches no row still gives success, so the result does not prove that a row was
  // changed.
  EXPECT_TRUE(asset_service::update_asset(db_.db(), nobody));
}

class BaseConversionTest : public AssetServiceTest {
 protected:
  Asset with_values(const Asset& stored) {
    Asset a = stored;
    // Five different amounts, so a conversion that mixes up two fields shows in the comparison.
    a.current_market_value = 100;
    a.adjusted_cost_basis = 80;
    a.realized_pnl = 5;
    a.cumulative_invested = 90;
    a.cumulative_withdrawn = 10;
    return a;
  }
  // The order here is the order of the expected lists below: market value, cost basis, realized,
  // invested, withdrawn.
  static std::vector<double> base_values(const Asset& a) {
    return {a.current_base_market_value, a.adjusted_cost_basis_base, a.realized_pnl_base,
            a.cumulative_invested_base, a.cumulative_withdrawn_base};
  }
};

TEST_F(BaseConversionTest, SameCurrencyKeepsTheValues) {
  auto a = with_values(db_.add_asset("A", "USD"));
  std::set<std::string> missing;
  asset_service::convert_to_base_currency(a, db_.db(), "USD", missing);
  EXPECT_EQ(base_values(a), (std::vector<double>{100, 80, 5, 90, 10}));
  EXPECT_TRUE(missing.empty());
}

TEST_F(BaseConversionTest, TheNewestValuationsRateConvertsHoweverOld) {
  const auto stored = db_.add_asset("A", "USD");
  // The valuation carries its own rate of 7.1, and no other rate is stored here. It applies to
  // every field: 100 × 7.1 = 710, 80 × 7.1 = 568, 5 × 7.1 = 35.5.
  ASSERT_TRUE(zl::service::snapshot_service::upsert_snapshot(db_.db(), stored.id, day("2019-01-01"), dec("1"),
                                                             dec("1"), "USD", dec("7.1"), std::nullopt));
  auto a = with_values(stored);
  std::set<std::string> missing;
  asset_service::convert_to_base_currency(a, db_.db(), "CNY", missing);
  const auto values = base_values(a);
  const std::vector<double> expected{710, 568, 35.5, 639, 71};
  // 7.1 has no exact binary form, so the products are compared within a tolerance.
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], expected[i], 1e-9);
  EXPECT_TRUE(missing.empty());
}

// Without a valuation: today's stored rate converts; without one the values stay, the currency is
// reported missing, and nothing asks the network.
TEST_F(BaseConversionTest, WithoutAValuationOnlyARateKnownNowConverts) {
  // The rate service address points at this local server before any conversion runs, so an
  // attempted fetch would show up in the request list checked at the end.
  LoopbackHttpServer server(no_answer());
  ScopedEnv env("ZANTEL_RATE_SERVICE_URL", server.url(""));
  ASSERT_TRUE(zl::infra::repo::exchange_rate_repo::save_rate(
      db_.db(), {"EUR", zl::platform::time::today_local(), dec("7.25")}));
  std::set<std::string> missing;
  auto stored_rate = with_values(db_.add_asset("A", "EUR"));
  asset_service::convert_to_base_currency(stored_rate, db_.db(), "CNY", missing);
  EXPECT_DOUBLE_EQ(stored_rate.current_base_market_value, 725);
  EXPECT_TRUE(missing.empty());

  // The amounts are carried over one to one when no rate is found, so they look converted; the
  // missing set is what tells the caller otherwise. It names the asset's currency, not the target.
  auto unknown = with_values(db_.add_asset("B", "usd"));  // codes compare exactly: "usd" is foreign to "USD"
  asset_service::convert_to_base_currency(unknown, db_.db(), "USD", missing);
  EXPECT_EQ(base_values(unknown), (std::vector<double>{100, 80, 5, 90, 10}));
  EXPECT_EQ(missing, (std::set<std::string>{"usd"}));
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace zantel_test
