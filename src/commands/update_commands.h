// The update check as the page and the start-up see it: the synchronous command check_for_updates,
// and the one check at start that announces a newer version with "app://update-available".
// Both block up to the manifest's 5 s time-out: the main thread or a plain thread, never a worker.
#pragma once

#include <optional>
#include <string_view>
#include <thread>

#include "commands/outcome.h"
#include "model/service_replies.h"
#include "platform/shell/core/app.h"

namespace zantel_lib::commands::update_commands {

inline constexpr std::string_view kUpdateAvailable = "app://update-available";

// {"version", "url"} when the manifest names a newer version, null when not, or the error text
// "latest_manifest_unreachable".
Answer<std::optional<model::LatestVersionInfo>> check_for_updates();

// One check; a newer version is logged ("update available: {} (current 0.6.0)") and emitted as
// "app://update-available". Anything else does nothing.
void startup_update_check(const platform::shell::AppHandle& app);

// The start-up check on a thread of its own, kept as managed state. The program never waits for it
// (a run that ends first leaves it behind); a test joins it before changing the environment again.
class StartupUpdateCheck {
 public:
  explicit StartupUpdateCheck(platform::shell::AppHandle app);
  ~StartupUpdateCheck() {
    if (thread_.joinable()) thread_.detach();
  }
  StartupUpdateCheck(const StartupUpdateCheck&) = delete;
  StartupUpdateCheck& operator=(const StartupUpdateCheck&) = delete;

  void wait() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

}  // namespace zantel_lib::commands::update_commands
