// The wealth-timeline command as the dispatcher calls it: how the assetIds argument selects assets
// (absent, null, empty, ids that are no UUID, upper-case ids, a value that is no list).
#include "commands/timeline_commands.h"

#include <gtest/gtest.h>

#include "commands/command_args.h"
#include "commands/command_fixture.h"
#include "commands/command_table.h"
#include "service/snapshot_service.h"

namespace zantel_lib::commands::timeline_commands {
namespace {

using nlohmann::json;

class TimelineCommandTest : public zantel_test::CommandTest {
 protected:
  TimelineCommandTest() {
    const auto category = add_category(add_institution("bank"), "cash");
    first_ = add_asset(category, "first");
    second_ = add_asset(category, "second");
    add_valuation(first_, "2024-01-01", "100");
    add_valuation(second_, "2024-01-02", "50");
  }
  void add_valuation(const model::Asset& asset, std::string_view date, std::string_view amount) {
    auto db = connection();
    ASSERT_TRUE(service::snapshot_service::upsert_snapshot(
        db, asset.id, *platform::time::Date::parse(date), *platform::Decimal::parse("1"),
        *platform::Decimal::parse(amount), "CNY", *platform::Decimal::parse("1"), std::nullopt));
  }
  // Through the command table, as the page's call arrives.
  Outcome call(const json& arguments) {
    const auto handle = app();
    const Command* command = find_command("get_wealth_timeline");
    return command->invoke(args::Call{command->name, arguments, handle});
  }
  // "date=total" for each point.
  std::vector<std::string> points(const json& arguments) {
    std::vector<std::string> out;
    for (const auto& p : value(call(arguments))) {
      EXPECT_EQ(p["total_amount"], p["total_base_amount"]);
      out.push_back(p["date"].get<std::string>() + "=" + p["total_amount"].get<std::string>());
    }
    return out;
  }

  model::Asset first_, second_;
};

TEST_F(TimelineCommandTest, AssetIdsSelectTheAssetsThatCount) {
  using Points = std::vector<std::string>;
  const auto upper = [](std::string id) {
    for (auto& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return id;
  };
  struct Case {
    const char* what;
    json arguments;
    Points expected;
  };
  for (const auto& c : std::vector<Case>{
           {"absent", json::object(), Points{"2024-01-01=100", "2024-01-02=150"}},
           {"null", json{{"assetIds", nullptr}}, Points{"2024-01-01=100", "2024-01-02=150"}},
           {"empty", json{{"assetIds", json::array()}}, Points{}},
           {"no uuid", json{{"assetIds", {"nope", ""}}}, Points{}},
           {"upper case", json{{"assetIds", {upper(second_.id.to_string()), "nope"}}},
            Points{"2024-01-02=50"}},
       })
    EXPECT_EQ(points(c.arguments), c.expected) << c.what;
  EXPECT_TRUE(events().empty());
}

TEST_F(TimelineCommandTest, AValueThatIsNoListOfTextsIsRefusedBeforeTheBody) {
  for (const json& bad : {json("all"), json{1, 2}}) {
    const auto text = error(call(json{{"assetIds", bad}}));
    EXPECT_TRUE(text.starts_with("invalid args `assetIds` for command `get_wealth_timeline`: ")) << text;
  }
}

TEST_F(TimelineCommandTest, ADatabaseFailureIsTheDatabaseText) {
  auto db = connection();
  ASSERT_TRUE(db.execute("DROP TABLE asset_snapshots"));
  EXPECT_EQ(error(get_wealth_timeline(app(), std::nullopt)), "no such table: asset_snapshots");
}

}  // namespace
}  // namespace zantel_lib::commands::timeline_commands
