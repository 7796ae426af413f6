/*
 * Runs setup against real folders, databases and environment variables, and checks what it
 * creates, registers, repairs and refuses. A typical test points XDG_DATA_HOME into a TempDir
 * through ScopedEnv, calls setup with an app handle, then inspects the files, modes, captured log
 * and registered states. The fixture owns the app and the main thread it runs on, and aims the
 * update check at the loopback address. One test goes through App::start instead, to see in which
 * order waiting calls and the update check come. The last one checks app_data_dir alone.
 */
#include "app/setup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <future>
#include <nlohmann/json.hpp>

#include "app/app_paths.h"
#include "app/invoke_handler.h"
#include "commands/app_state.h"
#include "commands/update_commands.h"
#include "infra/db/db.h"
#include "platform/log/log_capture.h"
#include "platform/shell/core/dedicated_main_thread.h"
#include "service/scoped_env.h"
#include "service/settings_service.h"
#include "support/temp_dir.h"

namespace zantel_lib::app {
namespace {

namespace fs = std::filesystem;
using zantel_test::ScopedEnv;

class SetupTest : public ::testing::Test {
 protected:
  // The body runs before any member is destroyed, so the thread stops while app_ and its window
  // still exist.
  ~SetupTest() override { main_thread_->stop(); }
  platform::shell::AppHandle handle() const { return app_.handle(); }

  zantel_test::TempDir dir_;
  // The start-up update check must not leave the machine.
  ScopedEnv manifest_{"ZANTEL_UPDATE_MANIFEST_URL", "http://127.0.0.1:9/download/latest.json"};
  ScopedEnv metrics_{"ZANTEL_METRICS", std::nullopt};
  // Must stay declared before app_, whose initializer uses it; members are built in the order of
  // declaration.
  std::shared_ptr<platform::shell::DedicatedMainThread> main_thread_ =
      std::make_shared<platform::shell::DedicatedMainThread>();
  platform::shell::App app_{platform::shell::AppConfig{}, main_thread_,
                            std::make_shared<platform::shell::DetachedWindow>("main")};
};

TEST_F(SetupTest, AFirstStartMakesTheFolderAndTheDatabaseAndRegistersTheStates) {
  const fs::path folder = dir_.path() / "data" / "app.zantel";
  fs::create_directories(folder);
  // Planted before the start, so that its removal by setup can be seen.
  std::ofstream(folder / "demo_data.db-wal") << "left over";
  const ScopedEnv xdg("XDG_DATA_HOME", (dir_.path() / "data").string());
  // Written in mixed case on purpose: the banner below must show the parsed level's name, DEBUG,
  // and not this text.
  const ScopedEnv level("ZANTEL_LOG", "Debug");
  platform::log::Capture log(platform::log::Filter::Debug);

  ASSERT_TRUE(setup(handle()));
  EXPECT_TRUE(fs::exists(folder / "zantel.db"));
  EXPECT_FALSE(fs::exists(folder / "demo_data.db-wal"));
  EXPECT_TRUE(log.contains("zantel v0.6.0 starting (platform: linux, build: release, log level: DEBUG)"));

  auto& state = handle().state<commands::AppState>();
  EXPECT_EQ(state.db_path, folder / "zantel.db");
  EXPECT_EQ(state.sandbox_db_path, folder / "sandbox_data.db");
  EXPECT_EQ(state.active_db_path(), state.db_path);
  EXPECT_FALSE(state.is_sandbox_active());
  EXPECT_EQ(handle().state<service::settings_service::SettingsService>().path(), folder / "settings.json");
}

TEST_F(SetupTest, TheTwoFatalFailuresEndTheStartUp) {
  {
    // Both variables have to go: with HOME still set, the data folder would fall back to
    // .local/share below it.
    const ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
    const ScopedEnv home("HOME", std::nullopt);
    auto outcome = setup(handle());
    ASSERT_FALSE(outcome);
    EXPECT_TRUE(outcome.error().message().starts_with("failed to get app data dir: "))
        << outcome.error().message();
  }
  // A regular file where the data folder's parent should be.
  std::ofstream(dir_.path() / "file") << "x";
  // The path itself resolves, so the first failure is passed; app.zantel cannot be made below a
  // regular file, and the start ends at the database.
  const ScopedEnv xdg("XDG_DATA_HOME", (dir_.path() / "file").string());
  auto outcome = setup(handle());
  ASSERT_FALSE(outcome);
  EXPECT_TRUE(outcome.error().message().starts_with("failed to init db: ")) << outcome.error().message();
  // try_state gives null for a state that is not registered, which is the result wanted after a
  // failed start.
  EXPECT_EQ(handle().try_state<commands::AppState>(), nullptr);
}

TEST_F(SetupTest, AWarnLevelLeavesOutTheBanner) {
  const ScopedEnv xdg("XDG_DATA_HOME", dir_.path().string());
  const ScopedEnv level("ZANTEL_LOG", "warn");
  platform::log::Capture log(platform::log::Filter::Warn);
  ASSERT_TRUE(setup(handle()));
  EXPECT_FALSE(log.contains("starting"));
}

// The first answer needs nothing of the update check, so its thread starts behind the calls that waited
// for setup; a call made after the start finds it running.
TEST_F(SetupTest, TheUpdateCheckStartsBehindTheCallsThatWaitedForSetup) {
  const ScopedEnv xdg("XDG_DATA_HOME", dir_.path().string());
  // Unlike app_, this one is configured with setup and the command handler, so start runs setup by
  // itself and delivered commands are answered.
  platform::shell::App app{platform::shell::AppConfig{std::make_shared<InvokeHandler>(), setup}, main_thread_,
                           std::make_shared<platform::shell::DetachedWindow>("main")};
  // Delivers a command and returns a future telling whether the update check was registered when
  // the answer came. The answer's content is ignored, only its moment counts. The promise is
  // shared because the callback can run after this lambda has returned.
  const auto check_started_by = [&app](const char* command) {
    auto started = std::make_shared<std::promise<bool>>();
    auto future = started->get_future();
    app.handle().deliver(platform::shell::Invocation(
        command, nlohmann::json::object(), "", [started, handle = app.handle()](platform::shell::Answer) {
          started->set_value(handle.try_state<commands::update_commands::StartupUpdateCheck>() != nullptr);
        }));
    return future;
  };
  // Delivered before start, so the call has to wait for setup. Its future must give false, while
  // the same command sent after the start gives true.
  auto first = check_started_by("get_institutions");
  std::promise<platform::Result<void>> done;
  app.start([&done](platform::Result<void> outcome) { done.set_value(std::move(outcome)); });
  ASSERT_TRUE(done.get_future().get());
  EXPECT_FALSE(first.get());
  EXPECT_TRUE(check_started_by("get_institutions").get());
  // Waits on the check while app and the environment override are still in place.
  app.handle().state<commands::update_commands::StartupUpdateCheck>().wait();
}

// Returns the permission bits without the file type. A failed stat is recorded but does not end
// the test; the zeroed struct then yields mode 0.
unsigned mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

TEST_F(SetupTest, TheDataIsPrivateAndWhatAnEarlierRunLeftIsPutRight) {
  // With this mask, files and folders made with default modes would be readable by others, so the
  // private modes below cannot come from the environment.
  const mode_t previous = umask(022);
  {
    const ScopedEnv xdg("XDG_DATA_HOME", (dir_.path() / "fresh").string());
    ASSERT_TRUE(setup(handle()));
  }
  const fs::path fresh = dir_.path() / "fresh" / "app.zantel";
  EXPECT_EQ(mode_of(fresh), 0700u);
  EXPECT_EQ(mode_of(fresh / "zantel.db"), 0600u);

  // A folder an older version made open to all, with the leftovers of a cut-short save, pull,
  // kept copy and sync record.
  const fs::path old = dir_.path() / "old" / "app.zantel";
  fs::create_directories(old / "logs");
  // The list mixes files to keep, temporary files to remove and one decoy: notes.tmp-1 looks like
  // a leftover but belongs to none of the program's files, so it must survive.
  for (const char* name : {"settings.json", "settings.json.tmp-a1B2c3", "settings.json.tmp-Zz9yY8",
                           "notes.tmp-1", ".zantel.db.pull-Q1w2E3", ".zantel.db.pull-Q1w2E3-journal",
                           ".zantel.db.keep-R4t5Y6", "zantel.db.sync.json.tmp-k9L8m7",
                           "sandbox_data.db.tmp-4242-0", "logs/zantel.log", "logs/zantel.1.log"})
    std::ofstream(old / name) << "{}";
  // A copy of a database that setup has just made, so the start has a valid one to open. Its mode
  // is loosened below.
  fs::copy_file(fresh / "zantel.db", old / "zantel.db");
  for (const char* name : {"", "logs"}) fs::permissions(old / name, fs::perms(0755));
  for (const char* name : {"zantel.db", "settings.json", "logs/zantel.log"})
    fs::permissions(old / name, fs::perms(0644));
  fs::permissions(old / "logs/zantel.1.log", fs::perms(0640));
  // Already closed to others and narrower than 0600, so a repair that gave every file one fixed
  // mode would wrongly add write permission.
  fs::permissions(old / "notes.tmp-1", fs::perms(0400));
  platform::log::Capture log;
  // Each start gets its own App, as a new run would, while the log capture spans both. That lets
  // the single report expected below show that the repair happens once.
  for (int start = 0; start < 2; ++start) {
    platform::shell::App app{platform::shell::AppConfig{}, main_thread_,
                             std::make_shared<platform::shell::DetachedWindow>("main")};
    const ScopedEnv xdg("XDG_DATA_HOME", (dir_.path() / "old").string());
    ASSERT_TRUE(setup(app.handle()));
  }
  umask(previous);
  for (const char* name : {"", "logs"}) EXPECT_EQ(mode_of(old / name), 0700u) << name;
  for (const char* name : {"zantel.db", "settings.json", "logs/zantel.log"})
    EXPECT_EQ(mode_of(old / name), 0600u) << name;
  EXPECT_EQ(mode_of(old / "logs/zantel.1.log"), 0600u);
  EXPECT_EQ(mode_of(old / "notes.tmp-1"), 0400u);  // never more open than it was
  EXPECT_TRUE(fs::exists(old / "settings.json"));
  for (const char* name : {"settings.json.tmp-a1B2c3", "settings.json.tmp-Zz9yY8", ".zantel.db.pull-Q1w2E3",
                           ".zantel.db.pull-Q1w2E3-journal", ".zantel.db.keep-R4t5Y6",
                           "zantel.db.sync.json.tmp-k9L8m7", "sandbox_data.db.tmp-4242-0"})
    EXPECT_FALSE(fs::exists(old / name)) << name;
  EXPECT_TRUE(fs::exists(old / "notes.tmp-1"));

  std::vector<std::string> changes;
  for (const auto& record : log.records())
    if (record.message.find("now private") != std::string::npos) changes.push_back(record.message);
  ASSERT_EQ(changes.size(), 1u);  // the second start found nothing to change
  // The report names the folder itself as a dot, then its files, then the logs folder with its
  // files, each with the old and new mode. Only changed entries appear: notes.tmp-1 is absent, and
  // so are the removed leftovers, though they were created as 0644 under the mask.
  EXPECT_EQ(changes[0],
            "the data folder " + old.string() +
                " was open to other users; now private: . 0755 -> 0700, settings.json 0644 -> 0600, "
                "zantel.db 0644 -> 0600, logs 0755 -> 0700, "
                "logs/zantel.1.log 0640 -> 0600, logs/zantel.log 0644 -> 0600");
}

// A copy made by a later release: the start goes on, the file keeps every byte, and the log and every
// command on it say why.
TEST_F(SetupTest, ADatabaseOfANewerVersionIsLeftAsItIsAndEveryCommandSaysWhy) {
  const fs::path folder = dir_.path() / "app.zantel";
  const fs::path db = folder / "zantel.db";
  ASSERT_TRUE(infra::db::init_db(db));
  {
    // The inner block closes this connection before the file's bytes are read, so the later
    // comparison starts from the finished change.
    auto connection = infra::db::open_connection(db).value();
    // The later release renamed a column and recorded its step.
    ASSERT_TRUE(connection.execute_batch(
        "ALTER TABLE institutions RENAME COLUMN name TO title;"
        "INSERT INTO migrations (version, description) VALUES (99, 'A later release');"));
  }
  const std::string before = zantel_test::read_file(db);
  const ScopedEnv xdg("XDG_DATA_HOME", dir_.path().string());
  platform::log::Capture log;

  ASSERT_TRUE(setup(handle()));
  // The known version is taken from the code, so a new migration does not break this text.
  const std::string refusal =
      "This database comes from a newer version of zantel (its schema is version 99, this version knows " +
      std::to_string(infra::db::latest_schema_version()) + "); it is left as it is";
  EXPECT_TRUE(log.contains(db.string() + ": " + refusal));
  // Calls the handler directly, without App::start, and blocks until the answer arrives, on
  // whichever thread it is given.
  const auto answer = [&](const char* command, nlohmann::json args) {
    auto reply = std::make_shared<std::promise<platform::shell::Answer>>();
    platform::shell::Invocation call(command, std::move(args), "",
                                     [reply](platform::shell::Answer a) { reply->set_value(std::move(a)); });
    EXPECT_TRUE(invoke_handler(call, handle()));
    return reply->get_future().get();
  };
  const auto bank =
      nlohmann::json::parse(R"({"institution":{"id":"11111111-1111-4111-8111-111111111111","name":"Bank",)"
                            R"("institution_type":"bank","icon":null,"sort_order":0,"is_visible":true}})");
  // A read, a write and an export, so that the refusal is not tied to one kind of command.
  for (const auto& [command, args] :
       {std::pair("get_institutions", nlohmann::json::object()), std::pair("create_institution", bank),
        std::pair("export_data", nlohmann::json::object())}) {
    SCOPED_TRACE(command);
    const auto got = answer(command, args);
    EXPECT_EQ(got.kind, platform::shell::AnswerKind::rejected);
    EXPECT_EQ(got.text, refusal);
  }
  // Compared inside EXPECT_TRUE so that a failure does not print the bytes of two whole databases.
  EXPECT_TRUE(zantel_test::read_file(db) == before) << "the file changed";
}

TEST(AppPaths, ARelativeXdgDataHomeIsIgnored) {
  const ScopedEnv home("HOME", "/home/alice");
  // Only an absolute value is used, with app.zantel appended. A relative, empty or unset one falls
  // back to .local/share under HOME, which is fixed above so that the expected paths do not depend
  // on the user running the test.
  const struct {
    std::optional<std::string> xdg;
    fs::path data;
  } cases[] = {
      {"/srv/data", "/srv/data/app.zantel"},
      {"relative/data", "/home/alice/.local/share/app.zantel"},
      {"", "/home/alice/.local/share/app.zantel"},
      {std::nullopt, "/home/alice/.local/share/app.zantel"},
  };
  for (const auto& c : cases) {
    // Scoped to one pass of the loop, so each case's value is undone before the next is set.
    const ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    EXPECT_EQ(app_data_dir(), platform::Result<fs::path>(c.data)) << c.xdg.value_or("<unset>");
  }
}

}  // namespace
}  // namespace zantel_lib::app
