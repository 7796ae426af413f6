/*
 * Runs the database push and pull over WebDAV as command bodies. Both pass a service function to
 * one template, which checks the sandbox, then loads the settings and transfers on the blocking
 * pool. Errors travel back as Results into run_command; the pull alone goes on to announce the
 * change and build its message.
 */
#include "commands/webdav_commands.h"

#include <fmt/format.h>

#include "commands/command_frame.h"
#include "platform/runtime/runtime.h"
#include "service/change_events.h"
#include "service/webdav_service.h"

namespace zantel_lib::commands::webdav_commands {

namespace {

namespace webdav_service = service::webdav_service;
using platform::Result;
using service::settings_service::SettingsService;
// T is deduced from the service function handed to sync: void for the upload, an optional path for
// the download.
template <class T>
using Transfer = Result<T> (*)(const model::WebDavSettings&, const std::filesystem::path&);

// The steps both commands share, in their order. The settings (which ask the Secret Service) and the
// transfer block, so they run on the blocking pool while this task waits.
template <class T>
Result<T> sync(AppState& state, const SettingsService& settings, Transfer<T> transfer) {
  if (state.is_sandbox_active()) return platform::fail(std::string(kSandboxRefusal));
  // The job borrows state and settings by reference, so this frame has to stay in place until
  // get() returns.
  auto ended = platform::runtime::Runtime::global()
                   .spawn_blocking([&state, &settings, transfer]() -> Result<T> {
                     auto loaded = settings.load();
                     if (!loaded) return fwd(loaded);
                     if (!loaded->webdav) return platform::fail("WebDAV settings not configured");
                     // A copy of its own, so the whole transfer stays on one file even if the
                     // active path changes meanwhile.
                     const auto path = state.active_db_path();
                     return transfer(*loaded->webdav, path);
                   })
                   .get();
  // Two Results are nested: the outer one fails when the job itself gave no value, the inner one
  // carries the settings or transfer error.
  if (!ended) return fwd(ended);
  return std::move(*ended);
}

}  // namespace

Answer<void> webdav_sync_push(AppState& state, const SettingsService& settings) {
  return run_command("webdav_sync_push",
                     [&] { return sync(state, settings, webdav_service::upload_database); });
}

Answer<std::string> webdav_sync_pull(const platform::shell::AppHandle& app, AppState& state,
                                     const SettingsService& settings) {
  return run_command("webdav_sync_pull", [&]() -> Result<std::string> {
    auto pulled = sync(state, settings, webdav_service::download_database);
    if (!pulled) return fwd(pulled);
    service::change_events::emit_db_changed(app, "sync");
    // A Result around an optional: the first star reaches the optional path, the second the path
    // itself.
    if (!*pulled) return std::string(kPulled);
    return fmt::format("{}. The database it replaced is kept as a copy: {}", kPulled, (*pulled)->string());
  });
}

}  // namespace zantel_lib::commands::webdav_commands
