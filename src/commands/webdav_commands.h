// The UI commands webdav_sync_push and webdav_sync_pull: refused in sandbox mode, then the WebDAV
// account from the settings and a copy of the active path, then the transfer on the runtime's blocking
// pool. Asynchronous: the dispatcher runs them as tasks on the shell's runtime.
#pragma once

#include "commands/app_state.h"
#include "commands/outcome.h"
#include "platform/shell/core/app.h"
#include "service/settings_service.h"

namespace zantel_lib::commands::webdav_commands {

inline constexpr std::string_view kSandboxRefusal =
    "WebDAV sync is disabled in sandbox mode. Exit sandbox mode to sync your data.";

// Null, or the sandbox refusal, "Failed to read settings file", "WebDAV settings not configured" or a
// push error of the WebDAV service.
Answer<void> webdav_sync_push(AppState& state, const service::settings_service::SettingsService& settings);

inline constexpr std::string_view kPulled = "Pulled remote data from WebDAV successfully";

// As push, with the pull's errors; a successful pull, and only that, tells the page with "db://changed"
// {"source": "sync"}, and answers kPulled, followed by where the copy of the database it replaced is kept
// when there was one.
Answer<std::string> webdav_sync_pull(const platform::shell::AppHandle& app, AppState& state,
                                     const service::settings_service::SettingsService& settings);

}  // namespace zantel_lib::commands::webdav_commands
