// The asset XIRR: the cash flows a valuation history implies (quantity changes at their unit price, the
// current value held today) and the command's answers for malformed, unknown and valued assets.
#include "commands/asset_xirr_command.h"

#include <gtest/gtest.h>

#include <cmath>

#include "commands/command_fixture.h"
#include "platform/decimal/decimal_test_support.h"
#include "platform/time/clock.h"
#include "platform/xirr/xirr.h"
#include "service/snapshot_service.h"

namespace zantel_lib::commands::asset_commands {
namespace {

using nlohmann::json;
using platform::time::Date;

using platform::test::dec;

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

TEST(CalculateAssetXirr, BuildsFlowsFromQuantityChangesAndTheCurrentValue) {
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
    const auto got = calculate_asset_xirr(valued_at(k.current), k.snapshots);
    ASSERT_EQ(got.has_value(), k.expected.has_value()) << k.what;
    if (got) {
      EXPECT_NEAR(*got, *k.expected, 1e-9) << k.what;
    }
  }
}

class AssetXirrCommandTest : public zantel_test::CommandTest {};

TEST_F(AssetXirrCommandTest, AnswersANumberNullOrTheParsersText) {
  const auto asset = add_asset(add_category(add_institution("broker"), "funds"), "fund");
  const auto today = platform::time::today_local();
  {
    auto db = connection();
    ASSERT_TRUE(service::snapshot_service::upsert_snapshot(db, asset.id, today.add_days(-365), dec("10"),
                                                           dec("100"), "CNY", dec("1"), std::nullopt));
    ASSERT_TRUE(service::snapshot_service::upsert_snapshot(db, asset.id, today.add_days(-10), dec("10"),
                                                           dec("120"), "CNY", dec("1"), std::nullopt));
  }
  const auto rate = value(get_asset_xirr(app(), asset.id.to_string()));
  ASSERT_TRUE(rate.is_number());
  EXPECT_NEAR(rate.get<double>(), 0.2, 1e-9);  // unrounded

  EXPECT_EQ(value(get_asset_xirr(app(), platform::uuid::Uuid::new_v4().to_string())), json(nullptr));
  EXPECT_EQ(
      error(get_asset_xirr(app(), "nope")),
      "invalid character: expected an optional prefix of `urn:uuid:` followed by [0-9a-fA-F-], found `n` "
      "at 1");
  EXPECT_TRUE(events().empty());
}

}  // namespace
}  // namespace zantel_lib::commands::asset_commands
