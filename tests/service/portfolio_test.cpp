// The portfolio overview on real database files: conversion into the base currency (also through the
// cross rate of two stored rates), weekly sparklines with carried values, staleness on the cards and the
// per-asset and weighted XIRR.
#include "service/portfolio.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>

#include "infra/repo/exchange_rate_repo.h"
#include "platform/time/clock.h"
#include "portfolio_db.h"
#include "service/asset_service.h"
#include "service/currency_service.h"
#include "service/snapshot_service.h"

namespace zantel_test {
namespace {

namespace portfolio = zl::service::portfolio;
using zl::model::Holding;
using zl::model::PortfolioOverview;
using zl::model::SparklinePoint;
using zl::platform::time::Date;

// A database with one institution and category, written through the product's own paths.
class Portfolio {
 public:
  const Date today_ = zl::platform::time::today_local();

  PortfolioOverview overview() {
    auto computed = portfolio::compute_portfolio_overview(db_.db(), portfolio::kDefaultStaleDays);
    EXPECT_TRUE(computed) << (computed ? "" : computed.error().full());
    return computed ? *computed : PortfolioOverview{};
  }
  const Holding& holding(const PortfolioOverview& o, std::string_view name) {
    for (const auto& h : o.holdings)
      if (h.name == name) return h;
    ADD_FAILURE() << "no holding " << name;
    static const Holding none;
    return none;
  }
  // A valuation of quantity × price at `rate` through the product's write path.
  void value(const zl::model::Asset& asset, const Date& date, std::string_view quantity,
             std::string_view price, std::string_view rate = "1") {
    auto written = zl::service::snapshot_service::upsert_snapshot(db_.db(), asset.id, date, dec(quantity),
                                                                  dec(price), asset.currency, dec(rate), {});
    ASSERT_TRUE(written) << written.error().full();
  }
  // An asset created with a market value and no valuation (its cost basis follows the value).
  void create_valued(std::string name, std::string currency, double market_value) {
    zl::model::Asset asset;
    asset.id = zl::platform::uuid::Uuid::new_v4();
    asset.category_id = db_.category().id;
    asset.name = std::move(name);
    asset.currency = std::move(currency);
    asset.current_market_value = market_value;
    ASSERT_TRUE(zl::service::asset_service::create_asset(db_.db(), asset));
  }
  void rate(std::string code, std::string_view value) {
    ASSERT_TRUE(
        zl::infra::repo::exchange_rate_repo::save_rate(db_.db(), {std::move(code), today_, dec(value)}));
  }
  void base(std::string_view code) {
    ASSERT_TRUE(zl::service::currency_service::set_base_currency(db_.db(), code));
  }

  PortfolioDb db_;
};

class PortfolioTest : public ::testing::Test, public Portfolio {};

TEST(PortfolioOverview, EmptyDatabaseGivesEmptyListsAndZeroTotals) {
  const zl::platform::log::Capture quiet;
  TempDir dir;
  ASSERT_TRUE(zl::infra::db::init_db(dir.path() / "zantel.db"));
  auto empty = zl::infra::db::open_connection(dir.path() / "zantel.db");
  ASSERT_TRUE(empty);
  auto o = portfolio::compute_portfolio_overview(*empty, 14);
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->institutions.empty());
  EXPECT_TRUE(o->holdings.empty());
  EXPECT_TRUE(o->categories.empty());
  EXPECT_EQ(o->summary.net_worth, 0);
  EXPECT_EQ(o->summary.overall_xirr, 0.0);
  EXPECT_FALSE(o->summary.latest_snapshot_time);
}

// Stored rates are values in CNY: into another base the rate is r(currency) / r(base); a currency's rate
// into CNY is never taken as its rate into another base.
TEST(PortfolioOverview, ConvertsWithStoredRatesIntoTheBaseCurrency) {
  struct Case {
    std::string base;
    bool base_rate_stored;
    double eur, cny, gbp;  // expected base values of 100 EUR, 70 CNY, 50 GBP (no rate: factor 1)
  };
  for (const auto& c : std::vector<Case>{
           {"CNY", true, 770, 70, 50},
           {"USD", true, 110, 10, 50},
           {"USD", false, 100, 70, 50},
       }) {
    SCOPED_TRACE(c.base + (c.base_rate_stored ? " with its rate" : " without its rate"));
    Portfolio p;
    if (c.base != "CNY") p.base(c.base);
    p.rate("EUR", "7.7");
    if (c.base_rate_stored) p.rate("USD", "7");
    p.create_valued("Euro", "EUR", 100);
    p.create_valued("Yuan", "CNY", 70);
    p.create_valued("Pound", "GBP", 50);
    const auto o = p.overview();
    EXPECT_DOUBLE_EQ(p.holding(o, "Euro").base_market_value, c.eur);
    EXPECT_DOUBLE_EQ(p.holding(o, "Euro").adjusted_cost_basis_base, c.eur);
    EXPECT_DOUBLE_EQ(p.holding(o, "Yuan").base_market_value, c.cny);
    EXPECT_DOUBLE_EQ(p.holding(o, "Pound").base_market_value, c.gbp);
    EXPECT_DOUBLE_EQ(o.summary.net_worth, c.eur + c.cny + c.gbp);
  }
}

TEST_F(PortfolioTest, NewestValuationRateComesBeforeStoredRates) {
  base("USD");
  rate("EUR", "7.7");
  rate("USD", "7");
  const auto euro = db_.add_asset("Euro", "EUR");
  value(euro, today_.add_days(-400), "1", "100", "1.5");
  const auto o = overview();
  EXPECT_DOUBLE_EQ(holding(o, "Euro").base_market_value, 150);
}

// One point per week, dated its last valuation day; values carried from before the 90 days count, those
// older than the 180-day window do not.
TEST_F(PortfolioTest, SparklineKeepsTheLastValuationDayOfEachWeek) {
  const Date start = today_.add_days(-21);
  const Date monday = start.add_days(-static_cast<std::int64_t>(start.days_since_monday()));
  value(db_.add_asset("Old"), today_.add_days(-200), "1", "5000");
  value(db_.add_asset("Carried"), today_.add_days(-120), "1", "1000");
  const auto moving = db_.add_asset("Moving");
  value(moving, monday, "1", "100");
  value(moving, monday.add_days(2), "1", "150");
  value(moving, monday.add_days(6), "1", "200");  // Sunday
  value(moving, monday.add_days(7), "1", "250");  // the next Monday
  const auto loan = db_.add_asset("Loan", "CNY", zl::model::AssetNature::Liability);
  value(loan, monday.add_days(7), "1", "30");

  const auto o = overview();
  ASSERT_EQ(o.institutions.size(), 1u);
  EXPECT_EQ(o.institutions[0].sparkline,
            (std::vector<SparklinePoint>{{monday.add_days(6).to_string(), 1200},
                                         {monday.add_days(7).to_string(), 1220}}));
}

// A stored amount or rate that is no plain decimal counts as the engine reads it as a number: by its
// numeric prefix, and a product that is no number as 0.
TEST_F(PortfolioTest, SparklineReadsStoredTextsAsTheEngineReadsNumbers) {
  const Date day = today_.add_days(-3);
  struct Case {
    const char* amount;
    const char* rate;
  };
  for (const auto& [amount, rate] : {Case{"12.5x", "2"}, {"abc", "3"}, {"1e999", "0"}, {" 4", "0.5e1"}}) {
    const auto asset = db_.add_asset(amount);
    value(asset, day, "1", "7");
    ASSERT_TRUE(db_.db().execute(
        fmt::format("UPDATE asset_snapshots SET amount = '{}', exchange_rate = '{}' WHERE asset_id = '{}'",
                    amount, rate, asset.id.to_string())));
  }
  const auto o = overview();
  ASSERT_EQ(o.institutions.size(), 1u);
  EXPECT_EQ(o.institutions[0].sparkline, (std::vector<SparklinePoint>{{day.to_string(), 45}}));
}

TEST_F(PortfolioTest, CardCountsStaleActiveAssets) {
  // Ages 0 and 14 are fresh; 15, a future date and no valuation at all are stale.
  value(db_.add_asset("Today"), today_, "1", "1");
  value(db_.add_asset("Fourteen"), today_.add_days(-14), "1", "1");
  value(db_.add_asset("Fifteen"), today_.add_days(-15), "1", "1");
  value(db_.add_asset("Tomorrow"), today_.add_days(1), "1", "1");
  db_.add_asset("Never");
  auto archived = db_.add_asset("Archived");
  value(archived, today_.add_days(-100), "1", "1");
  value(archived, today_.add_days(-99), "0", "1");  // sold out: archived, not counted

  const auto o = overview();
  ASSERT_EQ(o.institutions.size(), 1u);
  EXPECT_EQ(o.institutions[0].stale_count, 3);
  EXPECT_EQ(o.institutions[0].asset_count, 5u);
  EXPECT_EQ(o.institutions[0].archived_count, 1u);
  EXPECT_EQ(holding(o, "Fifteen").latest_snapshot_age, 15);
  EXPECT_EQ(holding(o, "Tomorrow").latest_snapshot_age, -1);
  EXPECT_EQ(holding(o, "Never").latest_snapshot_age, -1);
  EXPECT_EQ(holding(o, "Archived").status, "Archived");
}

TEST(PortfolioOverview, DaysSinceReadsOnlyPlainDates) {
  const Date today = day("2024-03-10");
  struct Case {
    std::string text;
    std::int64_t days;
  };
  for (const auto& c : std::vector<Case>{{"2024-03-10", 0},
                                         {"2024-02-10", 29},
                                         {"2024-03-11", -1},
                                         {"2024-03-01T00:00:00Z", -1},
                                         {"", -1},
                                         {"2024-13-01", -1}})
    EXPECT_EQ(portfolio::days_since(c.text, today), c.days) << c.text;
}

TEST_F(PortfolioTest, XirrPerAssetAndWeightedOnCardAndSummary) {
  // Bought 10 at 100 a year ago, now worth 1,200: 20 % a year.
  const auto grown = db_.add_asset("Grown");
  value(grown, today_.add_days(-365), "10", "100");
  value(grown, today_.add_days(-100), "10", "120");
  db_.add_asset("Unvalued");

  const auto o = overview();
  ASSERT_TRUE(holding(o, "Grown").xirr);
  EXPECT_NEAR(*holding(o, "Grown").xirr, 0.2, 1e-4);
  EXPECT_FALSE(holding(o, "Unvalued").xirr);
  ASSERT_TRUE(o.institutions[0].xirr);
  EXPECT_NEAR(*o.institutions[0].xirr, 0.2, 1e-4);
  EXPECT_NEAR(o.summary.overall_xirr.value_or(-1), 0.2, 1e-4);
}

TEST_F(PortfolioTest, FailedListQueryEndsTheCallWithItsText) {
  ASSERT_TRUE(db_.db().execute("DROP TABLE asset_snapshots"));
  db_.add_asset("Any");
  auto failed = portfolio::compute_portfolio_overview(db_.db(), 14);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "no such table: asset_snapshots");
}

}  // namespace
}  // namespace zantel_test
