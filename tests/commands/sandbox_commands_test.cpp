// Sandbox mode: enabling seeds an empty sandbox once and keeps the user's changes after, disabling goes
// back to the main database, resetting renews the sandbox only in sandbox mode; failures keep or restore
// the active database as the page expects.
#include "commands/sandbox_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "commands/command_fixture.h"
#include "infra/db/db.h"
#include "model/backup.h"
#include "service/data_service.h"

namespace zantel_lib::commands::sandbox_commands {
namespace {

using nlohmann::json;
namespace data_service = service::data_service;

class SandboxCommandsTest : public zantel_test::CommandTest {
 protected:
  AppState& state() const { return app().state<AppState>(); }
  std::filesystem::path sandbox() const { return state().sandbox_db_path; }
  bool in_sandbox() const { return state().is_sandbox_active(); }

  // The sandbox's base currency and asset count.
  std::pair<std::string, std::size_t> sandbox_holds() {
    // Reads the file through the backup builder, whichever database is active. A failed read is
    // reported and gives an empty currency and zero assets, so the caller's comparison fails
    // instead of the test crashing.
    auto document = data_service::build_backup(sandbox());
    EXPECT_TRUE(document) << document.error().full();
    return document ? std::pair(document->base_currency.value_or(""), document->assets.size())
                    : std::pair(std::string(), std::size_t{0});
  }
  bool logged(std::string_view text) const { return log_.contains(text); }
};

TEST_F(SandboxCommandsTest, EnableSeedsAnEmptySandboxOnceAndKeepsTheUsersChanges) {
  // This one institution marks the main database; the count at the end must still be 1.
  add_institution("Main bank");
  EXPECT_EQ(value(enable_sandbox_mode(app(), state(), "en")), json(nullptr));
  EXPECT_TRUE(in_sandbox());
  EXPECT_EQ(sandbox_holds(), std::pair(std::string("USD"), std::size_t{14}));
  EXPECT_EQ(events(), std::vector<std::string>{kUiChange});
  EXPECT_TRUE(logged(R"(enable_sandbox_mode: switching to sandbox database with locale: Some("en"))"));
  EXPECT_TRUE(logged("Sandbox DB is empty, seeding with default data"));

  {
    // The scope closes the connection before the next command works on the file.
    auto db = infra::db::open_connection(sandbox()).value();
    // Stands for a change by the user: 13 assets after the next enable show that the sandbox was
    // not seeded again.
    ASSERT_TRUE(db.execute_batch("DELETE FROM assets WHERE name = 'Ferrypay Balance';"));
  }
  EXPECT_EQ(value(disable_sandbox_mode(app(), state())), json(nullptr));
  EXPECT_FALSE(in_sandbox());
  EXPECT_EQ(value(enable_sandbox_mode(app(), state(), std::nullopt)), json(nullptr));
  EXPECT_TRUE(logged("with locale: None"));
  EXPECT_EQ(sandbox_holds(), std::pair(std::string("USD"), std::size_t{13}));
  // Enable, disable and enable each sent one.
  EXPECT_EQ(events().size(), 3u);

  // With every institution gone the sandbox counts as empty again; the import clears what is left.
  ASSERT_TRUE(data_service::clear_all_data(sandbox()));
  // Sandbox mode is already on here, so enabling twice in a row must work too, and an emptied
  // sandbox takes the language of this call.
  EXPECT_EQ(value(enable_sandbox_mode(app(), state(), "ko-KR")), json(nullptr));
  EXPECT_EQ(sandbox_holds(), std::pair(std::string("KRW"), std::size_t{11}));

  // The main database was never touched.
  EXPECT_EQ(value(disable_sandbox_mode(app(), state())), json(nullptr));
  EXPECT_EQ(data_service::build_backup(state().db_path).value().institutions.size(), 1u);
}

TEST_F(SandboxCommandsTest, ASandboxThatCannotBeMadeLeavesTheMainDatabaseActive) {
  // A directory in the place of the file keeps the database from being opened or created.
  std::filesystem::create_directory(sandbox());
  EXPECT_FALSE(error(enable_sandbox_mode(app(), state(), "en")).empty());
  // The active path may change only once the sandbox is usable; otherwise the page would be left
  // on a database that does not exist.
  EXPECT_FALSE(in_sandbox());
  EXPECT_TRUE(events().empty());
  EXPECT_TRUE(logged("Failed to init sandbox db: "));
}

TEST_F(SandboxCommandsTest, ASandboxFileThatIsNoDatabaseIsMovedAsideAndSeededAfresh) {
  // The last: the engine's 16 bytes and nothing but zeros after them.
  for (const std::string& content : {std::string("short"), std::string(5000, 'x'),
                                     std::string(infra::db::kFileHeader) + std::string(4080, '\0')}) {
    // The traced sizes are 5, 5000 and 16 + 4080 = 4096, which tell the rounds apart in a failure.
    SCOPED_TRACE(content.size());
    // Clears the previous round, including the files it moved aside, which share the prefix.
    // Without this the second round would find four of them and not two.
    for (const auto& entry : std::filesystem::directory_iterator(sandbox().parent_path())) {
      if (entry.path().filename().string().starts_with("sandbox_data.db")) std::filesystem::remove(entry);
    }
    // The temporary stream is closed at the end of the statement, so the bytes are on disk before
    // the command looks at them.
    std::ofstream(sandbox(), std::ios::binary) << content;
    std::ofstream(sandbox().string() + "-journal") << "its journal";
    EXPECT_EQ(value(enable_sandbox_mode(app(), state(), "en")), json(nullptr));
    EXPECT_TRUE(in_sandbox());
    EXPECT_EQ(sandbox_holds(), std::pair(std::string("USD"), std::size_t{14}));
    EXPECT_TRUE(
        logged("Sandbox DB file is not a database: moved it to " + sandbox().string() + ".not-a-database-"));
    std::vector<std::string> aside;
    for (const auto& entry : std::filesystem::directory_iterator(sandbox().parent_path())) {
      const std::string name = entry.path().filename().string();
      if (name.find(".not-a-database-") != std::string::npos) aside.push_back(name);
    }
    ASSERT_EQ(aside.size(), 2u) << "the file and its journal";
    // Directory order is unspecified. Sorted, the shorter name comes before the same name with
    // "-journal" added.
    std::ranges::sort(aside);
    // The file is kept byte for byte, so whatever it held can still be recovered.
    EXPECT_EQ(zantel_test::read_file(sandbox().parent_path() / aside[0]), content);
    EXPECT_TRUE(aside[1].ends_with("-journal"));
    EXPECT_EQ(value(disable_sandbox_mode(app(), state())), json(nullptr));
  }
}

TEST_F(SandboxCommandsTest, AFailedSeedingStillEntersAnEmptySandboxAndTheNextEnableSeeds) {
  // The schema has to exist before a trigger can be put on one of its tables.
  ASSERT_TRUE(infra::db::init_db(sandbox()));
  {
    auto db = infra::db::open_connection(sandbox()).value();
    // The trigger makes any insert into life_events fail, which stops the seeding with a known
    // message.
    ASSERT_TRUE(
        db.execute_batch("CREATE TRIGGER refuse BEFORE INSERT ON life_events "
                         "BEGIN SELECT RAISE(ABORT, 'no events here'); END;"));
  }
  EXPECT_EQ(value(enable_sandbox_mode(app(), state(), "ja")), json(nullptr));
  EXPECT_TRUE(in_sandbox());
  EXPECT_EQ(events(), std::vector<std::string>{kUiChange});
  EXPECT_TRUE(logged("Failed to seed sandbox DB: no events here"));
  // No assets remain from the failed attempt. The sandbox therefore still counts as empty, which
  // is what lets the next enable seed it.
  EXPECT_EQ(sandbox_holds(), std::pair(std::string("CNY"), std::size_t{0}));

  {
    auto db = infra::db::open_connection(sandbox()).value();
    ASSERT_TRUE(db.execute_batch("DROP TRIGGER refuse;"));
  }
  EXPECT_EQ(value(enable_sandbox_mode(app(), state(), "ja")), json(nullptr));
  EXPECT_EQ(sandbox_holds(), std::pair(std::string("JPY"), std::size_t{11}));
}

TEST_F(SandboxCommandsTest, ResetRenewsTheSandboxInTheGivenLanguageOnlyInSandboxMode) {
  add_institution("Main bank");
  EXPECT_EQ(error(reset_sandbox_data(app(), state(), "en")),
            "Cannot reset data while not in sandbox mode. Safety abort.");
  // The refusal comes before any file work, so not even an empty sandbox is left behind.
  EXPECT_FALSE(std::filesystem::exists(sandbox()));
  EXPECT_TRUE(events().empty());

  ASSERT_TRUE(enable_sandbox_mode(app(), state(), "zh"));
  {
    auto db = infra::db::open_connection(sandbox()).value();
    // Removes something the seed contains, so the six life events found after the reset prove a
    // rebuild.
    ASSERT_TRUE(db.execute_batch("DELETE FROM life_events;"));
  }
  // A journal left beside the file goes with it.
  std::ofstream(sandbox().string() + "-journal") << "left over";
  EXPECT_EQ(value(reset_sandbox_data(app(), state(), "zh-TW")), json(nullptr));
  EXPECT_TRUE(in_sandbox());
  EXPECT_EQ(sandbox_holds(), std::pair(std::string("TWD"), std::size_t{10}));
  EXPECT_EQ(data_service::build_backup(sandbox()).value().life_events.size(), 6u);
  EXPECT_FALSE(std::filesystem::exists(sandbox().string() + "-journal"));
  // The enable and the reset; the refusal at the start sent none.
  EXPECT_EQ(events().size(), 2u);

  // Removed from the disk meanwhile: nothing to delete, built afresh.
  std::filesystem::remove(sandbox());
  // A missing file must not count as a failed removal.
  EXPECT_EQ(value(reset_sandbox_data(app(), state(), "ja")), json(nullptr));
  EXPECT_EQ(sandbox_holds(), std::pair(std::string("JPY"), std::size_t{11}));
  EXPECT_EQ(data_service::build_backup(state().db_path).value().institutions.size(), 1u);
}

TEST_F(SandboxCommandsTest, AJournalThatCannotBeRemovedKeepsTheSandboxAsItWas) {
  ASSERT_TRUE(enable_sandbox_mode(app(), state(), "en"));
  const std::filesystem::path blocker = sandbox().string() + "-journal";
  // A directory with something in it cannot be deleted by a plain file removal, so the reset gets
  // stuck on the journal.
  std::filesystem::create_directories(blocker / "inside");
  const std::string message = error(reset_sandbox_data(app(), state(), "ja"));
  EXPECT_FALSE(message.empty());
  EXPECT_TRUE(logged("Failed to remove sandbox db file: " + message));
  // Cleared before the sandbox is read, so that no directory sits where the engine expects a
  // journal.
  std::filesystem::remove_all(blocker);
  // Still dollars and 14 assets, not the yen data: the database file must not be gone by the time
  // the journal proves stuck.
  EXPECT_EQ(sandbox_holds(), std::pair(std::string("USD"), std::size_t{14}));
  // The enable's alone; a failed reset sends none.
  EXPECT_EQ(events().size(), 1u);
}

}  // namespace
}  // namespace zantel_lib::commands::sandbox_commands
