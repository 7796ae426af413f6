#include "app/setup.h"

#include <gtest/gtest.h>

#include <fstream>

#include "commands/app_state.h"
#include "commands/update_commands.h"
#include "platform/log/log_capture.h"
#include "platform/shell/dedicated_main_thread.h"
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

}  // namespace
}  // namespace zantel_lib::app
