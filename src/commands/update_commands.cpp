#include "commands/update_commands.h"

#include <sys/resource.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "commands/command_frame.h"
#include "model/service_replies_json.h"
#include "platform/log/log.h"
#include "service/update_service.h"

namespace zantel_lib::commands::update_commands {

namespace update_service = service::update_service;

Answer<std::optional<model::LatestVersionInfo>> check_for_updates() {
  return run_command("check_for_updates", [] { return update_service::check_for_update(); });
}

void startup_update_check(const platform::shell::AppHandle& app) {
  auto newer = update_service::check_for_update();
  if (!newer || !*newer) return;
  const auto& info = **newer;
  platform::log::info("app", "update available: {} (current {})", info.version,
                      update_service::current_version());
  (void)app.emit(kUpdateAvailable, platform::json::to_value(info));
}

StartupUpdateCheck::StartupUpdateCheck(platform::shell::AppHandle app)
    : thread_([app = std::move(app)] {
        // Nothing waits on the check: at the lowest priority it leaves the processor to the page's
        // first calls, which come while it starts.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
        startup_update_check(app);
      }) {}

}  // namespace zantel_lib::commands::update_commands
