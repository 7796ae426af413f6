// The net-worth history per valuation date with its filters, and its weekly and monthly thinning,
// golden as exact JSON text. Each point carries every selected asset's latest valuation on or before its
// date (amount × the valuation's rate), so a date with one asset's valuation still counts all the others.
#include "read_model/net_worth_history.h"

#include <gtest/gtest.h>

#include "model/analysis_json.h"
#include "platform/json/record.h"
#include "read_model/read_model_fixture.h"

namespace zantel_lib::read_model {
namespace {

using model::AssetLiquidity;
using model::AssetNature;
using model::AssetRisk;
using test::ReadModelDb;

class NetWorthHistory : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.institution("i1", "Bank");
    db_.institution("i2", "Broker");
    db_.category("c1", "i1", "Cash");
    db_.category("c2", "i2", "Stocks");
    const auto cash = db_.asset("c1", "Cash", AssetNature::Asset, AssetLiquidity::VeryHigh, AssetRisk::Low);
    const auto fund =
        db_.asset("c2", "Fund", AssetNature::Asset, AssetLiquidity::Low, AssetRisk::High, "USD");
    const auto loan = db_.asset("c1", "Loan", AssetNature::Liability, AssetLiquidity::Medium, AssetRisk::Low);
    db_.valuation(cash, "2024-03-04", "1", "1000");
    db_.valuation(fund, "2024-03-04", "2", "10", "7.1");
    db_.valuation(loan, "2024-03-06", "1", "300.005");
    db_.valuation(cash, "2024-03-10", "1", "1200");
    db_.valuation(cash, "2024-03-11", "1", "1100");
    db_.valuation(fund, "2024-04-02", "3", "10", "7.25");
    // The interface's spelling of Low, which the Low filter matches as well.
    db_.sql("UPDATE assets SET liquidity = 'fixed' WHERE id = ?1", {loan});
  }
  std::string history(std::optional<std::string> from, std::optional<std::string> to,
                      std::optional<std::string> granularity,
                      std::optional<read_model::NetWorthFilter> filter) {
    auto points = read_model::get_net_worth_history(db_.conn(), from, to, granularity, filter);
    EXPECT_TRUE(points) << (points ? "" : points.error().message());
    return points ? platform::json::to_text(*points) : "";
  }
  ReadModelDb db_;
};

// cash 1000 + fund 2 × 10 × 7.1; the loan 300.005 joins; cash becomes 1200 (a net worth of 1041.995, a half
// cent, so 1042), then 1100; the fund 3 × 10 × 7.25
constexpr std::string_view kAll =
    R"([{"date":"2024-03-04","totalAssets":1142.0,"totalLiabilities":0.0,"netWorth":1142.0},)"
    R"({"date":"2024-03-06","totalAssets":1142.0,"totalLiabilities":300.01,"netWorth":842.0},)"
    R"({"date":"2024-03-10","totalAssets":1342.0,"totalLiabilities":300.01,"netWorth":1042.0},)"
    R"({"date":"2024-03-11","totalAssets":1242.0,"totalLiabilities":300.01,"netWorth":942.0},)"
    R"({"date":"2024-04-02","totalAssets":1317.5,"totalLiabilities":300.01,"netWorth":1017.5}])";

TEST_F(NetWorthHistory, GoldenPointsPerDateAndTheirThinning) {
  EXPECT_EQ(history({}, {}, {}, {}), kAll);
  EXPECT_EQ(history({}, {}, "Monthly", {}), kAll);
  EXPECT_EQ(history({}, {}, "daily", {}), kAll);
  // The thinning picks dates; each kept point is still the whole net worth of its date.
  EXPECT_EQ(history({}, {}, "weekly", {}),
            R"([{"date":"2024-03-04","totalAssets":1142.0,"totalLiabilities":0.0,"netWorth":1142.0},)"
            R"({"date":"2024-03-11","totalAssets":1242.0,"totalLiabilities":300.01,"netWorth":942.0},)"
            R"({"date":"2024-04-02","totalAssets":1317.5,"totalLiabilities":300.01,"netWorth":1017.5}])");
  EXPECT_EQ(history({}, {}, "monthly", {}),
            R"([{"date":"2024-03-04","totalAssets":1142.0,"totalLiabilities":0.0,"netWorth":1142.0},)"
            R"({"date":"2024-04-02","totalAssets":1317.5,"totalLiabilities":300.01,"netWorth":1017.5}])");
}

TEST_F(NetWorthHistory, DatesAndFiltersNarrowTheValuations) {
  auto filter = [](auto set) {
    read_model::NetWorthFilter f;
    set(f);
    return std::optional(f);
  };
  // Valuations before the from date still count.
  EXPECT_EQ(history("2024-03-06", "2024-03-10", {}, {}),
            R"([{"date":"2024-03-06","totalAssets":1142.0,"totalLiabilities":300.01,"netWorth":842.0},)"
            R"({"date":"2024-03-10","totalAssets":1342.0,"totalLiabilities":300.01,"netWorth":1042.0}])");
  EXPECT_EQ(history({}, "2024-03-04", {}, {}),
            R"([{"date":"2024-03-04","totalAssets":1142.0,"totalLiabilities":0.0,"netWorth":1142.0}])");
  EXPECT_EQ(history({}, {}, {}, filter([](auto& f) { f.currency = "USD"; })),
            R"([{"date":"2024-03-04","totalAssets":142.0,"totalLiabilities":0.0,"netWorth":142.0},)"
            R"({"date":"2024-04-02","totalAssets":217.5,"totalLiabilities":0.0,"netWorth":217.5}])");
  // The fund stored as "low" and the loan as "fixed" both read back as Low.
  EXPECT_EQ(history({}, {}, {}, filter([](auto& f) { f.liquidity = AssetLiquidity::Low; })),
            R"([{"date":"2024-03-04","totalAssets":142.0,"totalLiabilities":0.0,"netWorth":142.0},)"
            R"({"date":"2024-03-06","totalAssets":142.0,"totalLiabilities":300.01,"netWorth":-158.01},)"
            R"({"date":"2024-04-02","totalAssets":217.5,"totalLiabilities":300.01,"netWorth":-82.51}])");
  EXPECT_EQ(history({}, {}, {}, filter([](auto& f) {
                      f.institution_id = "i1";
                      f.nature = AssetNature::Liability;
                    })),
            R"([{"date":"2024-03-06","totalAssets":0.0,"totalLiabilities":300.01,"netWorth":-300.01}])");
  EXPECT_EQ(history({}, {}, {}, filter([](auto& f) { f.category_id = "none"; })), "[]");
}

TEST(FoldNetWorthPoints, KeepsTheFirstPointOfEachPeriod) {
  auto dates = [](std::vector<std::string> in, read_model::NetWorthPeriod period) {
    std::vector<model::NetWorthPoint> points;
    for (auto& d : in) points.push_back({d, 0, 0, 0});
    std::string out;
    for (const auto& p : read_model::fold_net_worth_points(points, period)) out += p.date + " ";
    return out;
  };
  using P = read_model::NetWorthPeriod;
  EXPECT_EQ(dates({"2024-03-04", "2024-03-06", "2024-03-11"}, P::Week), "2024-03-04 2024-03-11 ");
  EXPECT_EQ(dates({"2024-03-04", "2024-03-10"}, P::Week), "2024-03-04 ");
  EXPECT_EQ(dates({"2024-01-05", "2024-01-31", "2024-02-01"}, P::Month), "2024-01-05 2024-02-01 ");
  EXPECT_EQ(dates({"bad", "bad", "2024-03-04"}, P::Week), "bad 2024-03-04 ");
}

}  // namespace
}  // namespace zantel_lib::read_model
