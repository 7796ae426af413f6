// The UI commands get_settings and save_settings: thin bodies around SettingsService in the frame of a
// command without database work. Synchronous: the dispatcher runs them on the main thread.
#pragma once

#include "commands/outcome.h"
#include "model/settings.h"
#include "service/settings_service.h"

namespace zantel_lib::commands::settings_commands {

// The settings record with the WebDAV password read back from the Secret Service.
Answer<model::AppSettings> get_settings(const service::settings_service::SettingsService& service);

// Null, or "Failed to write settings file" and the other outermost messages of SettingsService::save.
Answer<void> save_settings(model::AppSettings settings,
                           const service::settings_service::SettingsService& service);

}  // namespace zantel_lib::commands::settings_commands
