#include "app/setup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "app/app_paths.h"
#include "commands/app_state.h"
#include "commands/update_commands.h"
#include "platform/log/log_capture.h"
#include "platform/shell/core/dedicated_main_thread.h"
#include "service/scoped_env.h"
#include "service/settings_service.h"
#include "service/temp_dir.h"

namespace zantel_lib::app {
namespace {

namespace fs = std::filesystem;
using zantel_test::ScopedEnv;

class SetupTest : public ::testing::Test {
 protected:
  ~SetupTest() override { main_thread_->stop(); }
  platform::shell::AppHandle handle() const { return app_.handle(); }

  zantel_test::TempDir dir_;
  // The start-up update check must not leave the machine.
  ScopedEnv manifest_{"ZANTEL_UPDATE_MANIFEST_URL", "http://127.0.0.1:9/download/latest.json"};
  ScopedEnv metrics_{"ZANTEL_METRICS", std::nullopt};
  std::shared_ptr<platform::shell::DedicatedMainThread> main_thread_ =
      std::make_shared<platform::shell::DedicatedMainThread>();
  platform::shell::App app_{platform::shell::AppConfig{}, main_thread_,
                            std::make_shared<platform::shell::DetachedWindow>("main")};
};

TEST_F(SetupTest, AFirstStartMakesTheFolderAndTheDatabaseAndRegistersTheStates) {
  const fs::path folder = dir_.path() / "data" / "app.zantel";
  fs::create_directories(folder);
  std::ofstream(folder / "demo_data.db-wal") << "left over";
  const ScopedEnv xdg("XDG_DATA_HOME", (dir_.path() / "data").string());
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
  handle().state<commands::update_commands::StartupUpdateCheck>().wait();
}

TEST_F(SetupTest, TheTwoFatalFailuresEndTheStartUp) {
  {
    const ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
    const ScopedEnv home("HOME", std::nullopt);
    auto outcome = setup(handle());
    ASSERT_FALSE(outcome);
    EXPECT_TRUE(outcome.error().message().starts_with("failed to get app data dir: "))
        << outcome.error().message();
  }
  // A regular file where the data folder's parent should be.
  std::ofstream(dir_.path() / "file") << "x";
  const ScopedEnv xdg("XDG_DATA_HOME", (dir_.path() / "file").string());
  auto outcome = setup(handle());
  ASSERT_FALSE(outcome);
  EXPECT_TRUE(outcome.error().message().starts_with("failed to init db: ")) << outcome.error().message();
  EXPECT_EQ(handle().try_state<commands::AppState>(), nullptr);
}

TEST_F(SetupTest, AWarnLevelLeavesOutTheBanner) {
  const ScopedEnv xdg("XDG_DATA_HOME", dir_.path().string());
  const ScopedEnv level("ZANTEL_LOG", "warn");
  platform::log::Capture log(platform::log::Filter::Warn);
  ASSERT_TRUE(setup(handle()));
  EXPECT_FALSE(log.contains("starting"));
  handle().state<commands::update_commands::StartupUpdateCheck>().wait();
}

unsigned mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

TEST_F(SetupTest, TheDataIsPrivateAndInterruptedSettingsSavesAreCleared) {
  const mode_t previous = umask(022);
  {
    const ScopedEnv xdg("XDG_DATA_HOME", (dir_.path() / "fresh").string());
    ASSERT_TRUE(setup(handle()));
    handle().state<commands::update_commands::StartupUpdateCheck>().wait();
  }
  const fs::path fresh = dir_.path() / "fresh" / "app.zantel";
  EXPECT_EQ(mode_of(fresh), 0700u);
  EXPECT_EQ(mode_of(fresh / "zantel.db"), 0600u);

  // A folder of the user's own making keeps its mode; the leftovers of a cut-short save go.
  const fs::path kept = dir_.path() / "kept" / "app.zantel";
  fs::create_directories(kept);
  fs::permissions(kept, fs::perms(0755));
  for (const char* name :
       {"settings.json", "settings.json.tmp-a1B2c3", "settings.json.tmp-Zz9yY8", "notes.tmp-1"})
    std::ofstream(kept / name) << "{}";
  platform::shell::App second{platform::shell::AppConfig{}, main_thread_,
                              std::make_shared<platform::shell::DetachedWindow>("main")};
  const ScopedEnv xdg("XDG_DATA_HOME", (dir_.path() / "kept").string());
  ASSERT_TRUE(setup(second.handle()));
  second.handle().state<commands::update_commands::StartupUpdateCheck>().wait();
  umask(previous);
  EXPECT_EQ(mode_of(kept), 0755u);
  EXPECT_TRUE(fs::exists(kept / "settings.json"));
  EXPECT_FALSE(fs::exists(kept / "settings.json.tmp-a1B2c3"));
  EXPECT_FALSE(fs::exists(kept / "settings.json.tmp-Zz9yY8"));
  EXPECT_TRUE(fs::exists(kept / "notes.tmp-1"));
}

TEST(AppPaths, ARelativeXdgDataHomeIsIgnored) {
  const ScopedEnv home("HOME", "/home/alice");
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
    const ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    EXPECT_EQ(app_data_dir(), platform::Result<fs::path>(c.data)) << c.xdg.value_or("<unset>");
  }
}

}  // namespace
}  // namespace zantel_lib::app
