// The portfolio overview command: its camelCase JSON of the active database, read only.
#include "commands/portfolio_overview_command.h"

#include <gtest/gtest.h>

#include "commands/command_fixture.h"

namespace zantel_lib::commands::asset_commands {
namespace {

class PortfolioOverviewCommandTest : public zantel_test::CommandTest {};

TEST_F(PortfolioOverviewCommandTest, AnswersTheOverviewAndWritesNothing) {
  const auto bank = add_institution("bank");
  add_asset(add_category(bank, "cash"), "wallet");
  const auto overview = value(get_portfolio_overview(app()));
  ASSERT_EQ(overview["institutions"].size(), 1u);
  EXPECT_EQ(overview["institutions"][0]["id"], bank.id.to_string());
  // The institution's figure counts its assets: the wallet, its only one, is reported as stale.
  EXPECT_EQ(overview["institutions"][0]["staleCount"], 1);
  ASSERT_EQ(overview["holdings"].size(), 1u);
  EXPECT_EQ(overview["holdings"][0]["fullPath"], "bank > cash > wallet");
  // With no return to work out, the field is the number 0 and not null.
  EXPECT_EQ(overview["summary"]["overallXirr"], 0);
  EXPECT_TRUE(events().empty());
}

TEST_F(PortfolioOverviewCommandTest, AFailedQueryIsItsText) {
  // The table is dropped through a second connection to the file the command reads, so its query
  // fails inside the engine.
  auto db = connection();
  ASSERT_TRUE(db.execute("DROP TABLE asset_categories"));
  // The engine's message reaches the page as it is, with no context put in front.
  EXPECT_EQ(error(get_portfolio_overview(app())), "no such table: asset_categories");
}

}  // namespace
}  // namespace zantel_lib::commands::asset_commands
