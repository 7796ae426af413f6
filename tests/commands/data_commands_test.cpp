// The data commands around the data service: their refusals in sandbox mode, the change event after a
// successful import or reset only, and the service's outermost message as the page's error.
#include "commands/data_commands.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "commands/command_fixture.h"

namespace zantel_lib::commands::data_commands {
namespace {

using nlohmann::json;

class DataCommandsTest : public zantel_test::CommandTest {
 protected:
  AppState& state() const { return app().state<AppState>(); }
};

TEST_F(DataCommandsTest, ExportImportAndResetOnTheActiveDatabase) {
  const auto bank = add_institution("Harbour Bank");
  // The round trip is checked through this asset: it has to come back under the same name after
  // the import.
  add_asset(add_category(bank, "Cash"), "Wallet");

  const Outcome exported = export_data(state());
  ASSERT_TRUE(exported);
  // The prefix is matched on the raw text because parsing would lose the key order: nlohmann's
  // json sorts its object keys.
  EXPECT_TRUE(exported->starts_with(R"({"version":"1.0","timestamp":")")) << *exported;
  EXPECT_EQ(value(exported)["institutions"][0]["name"], "Harbour Bank");
  // Neither the fixture's inserts nor the export send an event, so the single one expected below
  // belongs to the import.
  EXPECT_TRUE(events().empty());

  EXPECT_EQ(value(import_data(app(), state(), *exported)), json(nullptr));
  EXPECT_EQ(events(), std::vector<std::string>{kUiChange});
  EXPECT_EQ(value(export_data(state()))["assets"][0]["name"], "Wallet");

  EXPECT_EQ(value(factory_reset(app(), state())), json(nullptr));
  // The list grows through the test: the first entry is the import's, the second the reset's.
  EXPECT_EQ(events(), (std::vector<std::string>{kUiChange, kUiChange}));
  const json cleared = value(export_data(state()));
  // Nothing here chose a base currency, so CNY is what the export reports once the data is wiped.
  EXPECT_EQ(cleared["base_currency"], "CNY");
  EXPECT_EQ(cleared["institutions"], json::array());
}

TEST_F(DataCommandsTest, AFailedImportAnswersTheOutermostMessageAndSendsNoEvent) {
  add_institution("Harbour Bank");
  // The leading n can only begin null, so the parser stops at the o in column 2.
  EXPECT_EQ(error(import_data(app(), state(), "not a backup")), "expected ident at line 1 column 2");
  json orphan = value(export_data(state()));
  // The document stays well-formed JSON, but its one category names an institution it does not
  // contain, so the failure comes from the writing and not from the parser.
  orphan["categories"] = {{{"id", "22222222-2222-4222-8222-222222222222"},
                           {"institution_id", "99999999-2222-4222-8222-222222222222"},
                           {"name", "Lost"},
                           {"sort_order", 0}}};
  EXPECT_EQ(error(import_data(app(), state(), orphan.dump())), "Failed to create category");
  EXPECT_TRUE(events().empty());
  // The failed import has to leave the earlier rows readable, not a half-replaced database.
  EXPECT_EQ(value(export_data(state()))["institutions"][0]["name"], "Harbour Bank");
}

TEST_F(DataCommandsTest, SandboxModeRefusesEveryDataCommand) {
  *service::async_guard::timed_lock(state().current_db_path) = state().sandbox_db_path;
  EXPECT_EQ(error(export_data(state())),
            "Data export is disabled in sandbox mode. Exit sandbox mode to use this feature.");
  // Outside sandbox mode "{}" would be read as a backup; here the refusal comes first, so the
  // content plays no part.
  EXPECT_EQ(error(import_data(app(), state(), "{}")),
            "Data import is disabled in sandbox mode. Exit sandbox mode to use this feature.");
  EXPECT_EQ(error(factory_reset(app(), state())),
            "Factory reset is disabled in sandbox mode. Exit sandbox mode to use this feature.");
  EXPECT_TRUE(events().empty());
  // The active path points at a file that was never made, and a refused command must not create it
  // by opening it.
  EXPECT_FALSE(std::filesystem::exists(state().sandbox_db_path));
}

}  // namespace
}  // namespace zantel_lib::commands::data_commands
