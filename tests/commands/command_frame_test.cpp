/*
 * Checks the frame around command bodies by running small probe bodies through run_command and
 * run_db_command. The tests cover how a result becomes JSON text, which error message reaches the
 * page, when a change event is sent, and which database file a call opens.
 */
#include "commands/command_frame.h"

#include <gtest/gtest.h>

#include <vector>

#include "commands/command_fixture.h"
#include "platform/json/record.h"
#include "platform/log/log_capture.h"

namespace zantel_lib::commands {
namespace {

namespace fs = std::filesystem;
using platform::Result;

class CommandFrameTest : public zantel_test::CommandTest {
 protected:
  AppState& state() { return app().state<AppState>(); }
};

// Inserts a fixed key, so it succeeds once per database and then breaks the unique constraint.
Result<void> insert_metadata(infra::db::Connection& db) {
  auto changed = db.execute("INSERT INTO app_metadata (key, value) VALUES ('probe', 'x')");
  if (!changed) return fwd(changed);
  return {};
}

TEST_F(CommandFrameTest, AWriteTellsThePageOnceAndAFailedOneDoesNot) {
  const Outcome ok = run_db_command("probe_write", app(), DataChange::on_success, insert_metadata);
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(*ok, "null");
  EXPECT_EQ(events(), std::vector<std::string>{kUiChange});

  // The same key again breaks the primary key: the error's own message, no event.
  const Outcome again = run_db_command("probe_write", app(), DataChange::on_success, insert_metadata);
  ASSERT_FALSE(again);
  EXPECT_NE(again.error().find("UNIQUE constraint failed"), std::string::npos) << again.error();
  EXPECT_EQ(events().size(), 1u);

  // A read emits nothing.
  const Outcome read = run_db_command("probe_read", app(), DataChange::none,
                                      [](infra::db::Connection&) { return Result<std::string>("value"); });
  // The answer is JSON text, so a string comes back with its quotes.
  EXPECT_EQ(read, Outcome("\"value\""));
  EXPECT_EQ(events().size(), 1u);
}

TEST_F(CommandFrameTest, ThePageGetsTheOutermostMessageAndTheLogGetsTheCall) {
  platform::log::Capture log(platform::log::Filter::Debug);
  const Outcome failed = run_command("probe_fail", [] {
    // The context wraps the disk error, making "Failed to update asset" the outermost message and
    // the only one the page receives.
    return Result<void>(std::unexpected(platform::Error("disk I/O error").context("Failed to update asset")));
  });
  EXPECT_EQ(failed, Outcome(std::unexpected("Failed to update asset")));
  EXPECT_TRUE(log.contains("cmd=probe_fail ok=false"));
  EXPECT_TRUE(log.contains("err=Failed to update asset"));
}

TEST_F(CommandFrameTest, EachCallOpensTheActiveDatabaseOfTheMoment) {
  // Without IF NOT EXISTS this works once per file, so a second failure proves that the same file
  // was opened again.
  auto create_marker = [](infra::db::Connection& db) -> Result<void> {
    auto done = db.execute("CREATE TABLE marker (x)");
    if (!done) return fwd(done);
    return {};
  };
  // The lock is a temporary that lasts until the end of the statement, so it covers the
  // assignment.
  auto set_active = [&](const fs::path& path) {
    *service::async_guard::timed_lock(state().current_db_path) = path;
  };

  set_active(state().sandbox_db_path);
  EXPECT_TRUE(state().is_sandbox_active());
  ASSERT_TRUE(run_db_command("probe", app(), DataChange::none, create_marker));
  EXPECT_EQ(run_db_command("probe", app(), DataChange::none, create_marker),
            Outcome(std::unexpected("table marker already exists")));

  // Back on the main file the marker can be created again, which shows that the first one went
  // into the sandbox.
  set_active(state().db_path);
  EXPECT_FALSE(state().is_sandbox_active());
  EXPECT_TRUE(run_db_command("probe", app(), DataChange::none, create_marker)) << "a table of its own";

  // A missing active file is created empty, so the body meets "no such table".
  fs::remove(state().db_path);
  // The insert worked on the migrated file in the first test; here it finds no table, so opening a
  // connection doesn't run the migrations.
  const Outcome missing = run_db_command("probe", app(), DataChange::none, insert_metadata);
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("no such table: app_metadata"), std::string::npos) << missing.error();
}

}  // namespace
}  // namespace zantel_lib::commands
