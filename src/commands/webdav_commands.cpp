#include "commands/webdav_commands.h"

#include "commands/command_frame.h"
#include "platform/runtime/runtime.h"
#include "service/change_events.h"
#include "service/webdav_service.h"

namespace zantel_lib::commands::webdav_commands {

namespace {

namespace webdav_service = service::webdav_service;
using platform::Result;
using service::settings_service::SettingsService;
using Transfer = Result<void> (*)(const model::WebDavSettings&, const std::filesystem::path&);

// The steps both commands share, in their order. The settings (which ask the Secret Service) and the
// transfer block, so they run on the blocking pool while this task waits.
Result<void> sync(AppState& state, const SettingsService& settings, Transfer transfer) {
  if (state.is_sandbox_active()) return platform::fail(std::string(kSandboxRefusal));
  auto ended = platform::runtime::Runtime::global()
                   .spawn_blocking([&state, &settings, transfer]() -> Result<void> {
                     auto loaded = settings.load();
                     if (!loaded) return fwd(loaded);
                     if (!loaded->webdav) return platform::fail("WebDAV settings not configured");
                     const auto path = state.active_db_path();
                     return transfer(*loaded->webdav, path);
                   })
                   .get();
  if (!ended) return fwd(ended);
  return std::move(*ended);
}

}  // namespace

Answer<void> webdav_sync_push(AppState& state, const SettingsService& settings) {
  return run_command("webdav_sync_push",
                     [&] { return sync(state, settings, webdav_service::upload_database); });
}

Answer<void> webdav_sync_pull(const platform::shell::AppHandle& app, AppState& state,
                              const SettingsService& settings) {
  return run_command("webdav_sync_pull", [&] {
    auto pulled = sync(state, settings, webdav_service::download_database);
    if (pulled) service::change_events::emit_db_changed(app, "sync");
    return pulled;
  });
}

}  // namespace zantel_lib::commands::webdav_commands
