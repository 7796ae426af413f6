/*
 * Closes a command's frame: logs its name, error text if any and elapsed time, then returns the
 * outcome unchanged.
 */
#include "commands/command_frame.h"

namespace zantel_lib::commands {

Outcome CommandFrame::finish(Outcome outcome) const {
  const auto elapsed = platform::time::MonotonicClock::steady().now() - call_start_;
  service::ipc_metrics::log_call(name_, outcome ? std::nullopt : std::optional<std::string>(outcome.error()),
                                 elapsed);
  return outcome;
}

}  // namespace zantel_lib::commands
