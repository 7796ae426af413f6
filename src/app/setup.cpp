#include "app/setup.h"

#include <fmt/format.h>

#include <system_error>

#include "app/app_paths.h"
#include "app/log_setup.h"
#include "commands/app_state.h"
#include "commands/update_commands.h"
#include "infra/db/db.h"
#include "platform/log/log.h"
#include "service/async_guard.h"
#include "service/ipc_metrics.h"
#include "service/mcp_service.h"
#include "service/settings_service.h"
#include "zantel_version.h"

namespace zantel_lib::app {

namespace {

namespace fs = std::filesystem;

// A failure that ends the start-up; run() writes its panic record.
platform::Result<void> fatal(std::string_view what, const platform::Error& error) {
  return platform::fail(fmt::format("{}: {}", what, error.full()));
}

// Files of a demonstration database older versions kept beside the user's data.
void remove_legacy_demo_files(const fs::path& folder) {
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const fs::path file = folder / fmt::format("demo_data.db{}", suffix);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(file, ec))) fs::remove(file, ec);
  }
}

}  // namespace

platform::Result<void> setup(const platform::shell::AppHandle& app) {
  auto folder = app_data_dir();
  if (!folder) return fatal("failed to get app data dir", folder.error());
  const fs::path db_path = *folder / "zantel.db";

  platform::log::info("app", "zantel v{} starting (platform: {}, build: {}, log level: {})", kVersion,
                      "linux", "release", log_setup::filter_name(log_setup::log_level_from_env()));

  if (auto ready = infra::db::init_db(db_path); !ready) return fatal("failed to init db", ready.error());
  remove_legacy_demo_files(*folder);

  if (auto metrics = service::ipc_metrics::init(*folder / "ipc-metrics.jsonl"); !metrics) {
    platform::log::warn("app", "IPC metrics are off: {}", metrics.error().message());
  }
  service::async_guard::watch_global_runtime_lag();

  app.manage<commands::AppState>(db_path, *folder / "sandbox_data.db");
  app.manage<service::settings_service::SettingsService>(*folder / "settings.json");
  app.state<service::settings_service::SettingsService>().remove_interrupted_saves();
  app.manage<service::mcp_service::McpService>();

  // Outside the async runtime: the check blocks up to its time-out.
  app.manage<commands::update_commands::StartupUpdateCheck>(app);

  if (auto* window = app.window("main")) (void)window->set_decorations(false);
  return {};
}

}  // namespace zantel_lib::app
