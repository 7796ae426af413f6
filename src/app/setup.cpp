#include "app/setup.h"

#include <fmt/format.h>

#include "app/app_paths.h"
#include "app/data_folder.h"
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

}  // namespace

platform::Result<void> setup(const platform::shell::AppHandle& app) {
  auto folder = app_data_dir();
  if (!folder) return fatal("failed to get app data dir", folder.error());
  const fs::path db_path = *folder / "zantel.db";
  const fs::path sandbox_db_path = *folder / "sandbox_data.db";
  const fs::path settings_path = *folder / "settings.json";

  platform::log::info("app", "zantel v{} starting (platform: {}, build: {}, log level: {})", kVersion,
                      "linux", "release", log_setup::filter_name(log_setup::log_level_from_env()));

  // Before the database opens: SQLite gives its journals the database file's mode.
  tidy_data_folder(*folder, db_path, sandbox_db_path, settings_path);
  if (auto ready = infra::db::init_db(db_path); !ready) {
    if (!infra::db::write_refusal(db_path)) return fatal("failed to init db", ready.error());
    // A newer version's file stays as it is; the program starts, and every command on it answers why.
    platform::log::error("app", "{}: {}", db_path.string(), ready.error().message());
  }

  if (auto metrics = service::ipc_metrics::init(*folder / "ipc-metrics.jsonl"); !metrics) {
    platform::log::warn("app", "IPC metrics are off: {}", metrics.error().message());
  }

  app.manage<commands::AppState>(db_path, sandbox_db_path);
  app.manage<service::settings_service::SettingsService>(settings_path);
  app.manage<service::mcp_service::McpService>();

  // Behind the calls that waited for setup: the first answers need neither the async runtime, whose
  // threads the watch starts, nor the update check, and their start would compete with them for the
  // processor. The check runs outside the async runtime: it blocks up to its time-out.
  app.after_setup([](const platform::shell::AppHandle& running) {
    service::async_guard::watch_global_runtime_lag();
    running.manage<commands::update_commands::StartupUpdateCheck>(running);
  });

  if (auto* window = app.window("main")) (void)window->set_decorations(false);
  return {};
}

}  // namespace zantel_lib::app
