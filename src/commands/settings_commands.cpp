/*
 * Delegates loading and saving the settings to SettingsService inside run_command, so the
 * service's result or error becomes the answer directly; neither body takes a database connection
 * or declares a data change.
 */
#include "commands/settings_commands.h"

#include "commands/command_frame.h"
#include "model/settings_json.h"

namespace zantel_lib::commands::settings_commands {

Answer<model::AppSettings> get_settings(const service::settings_service::SettingsService& service) {
  return run_command("get_settings", [&] { return service.load(); });
}

Answer<void> save_settings(model::AppSettings settings,
                           const service::settings_service::SettingsService& service) {
  return run_command("save_settings", [&] { return service.save(settings); });
}

}  // namespace zantel_lib::commands::settings_commands
