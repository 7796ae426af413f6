// The asset XIRR command's answers for malformed, unknown and valued assets.
#include "commands/asset_xirr_command.h"

#include <gtest/gtest.h>

#include "commands/command_fixture.h"
#include "platform/decimal/decimal_test_support.h"
#include "platform/time/clock.h"
#include "service/snapshot_service.h"

namespace zantel_lib::commands::asset_commands {
namespace {

using nlohmann::json;
using platform::test::dec;

class AssetXirrCommandTest : public zantel_test::CommandTest {};

TEST_F(AssetXirrCommandTest, AnswersANumberNullOrTheParsersText) {
  const auto asset = add_asset(add_category(add_institution("broker"), "funds"), "fund");
  const auto today = platform::time::today_local();
  {
    // The block closes the test's own connection before the command opens one.
    auto db = connection();
    ASSERT_TRUE(service::snapshot_service::upsert_snapshot(db, asset.id, today.add_days(-365), dec("10"),
                                                           dec("100"), "CNY", dec("1"), std::nullopt));
    ASSERT_TRUE(service::snapshot_service::upsert_snapshot(db, asset.id, today.add_days(-10), dec("10"),
                                                           dec("120"), "CNY", dec("1"), std::nullopt));
  }
  // The value grows from 100 to 120 and the rate is 0.2, so the growth is spread over the full 365
  // days up to today. Ending at the last snapshot would leave 355 days and give about 0.206.
  const auto rate = value(get_asset_xirr(app(), asset.id.to_string()));
  // Stops here on null, since reading null as a double would throw.
  ASSERT_TRUE(rate.is_number());
  EXPECT_NEAR(rate.get<double>(), 0.2, 1e-9);  // unrounded

  // An id with no asset answers null, whereas a malformed id is an error.
  EXPECT_EQ(value(get_asset_xirr(app(), platform::uuid::Uuid::new_v4().to_string())), json(nullptr));
  EXPECT_EQ(
      error(get_asset_xirr(app(), "nope")),
      "invalid character: expected an optional prefix of `urn:uuid:` followed by [0-9a-fA-F-], found `n` "
      "at 1");
  EXPECT_TRUE(events().empty());
}

}  // namespace
}  // namespace zantel_lib::commands::asset_commands
