// The shell's own operations, which the page calls like commands under names "shell:<facility>.<op>"
// (for example "shell:log.write"); checked against the grants of window "main". Main thread only.
#pragma once

#include <string_view>

#include "platform/shell/app.h"
#include "platform/shell/invocation.h"

namespace zantel_lib::platform::shell {

inline constexpr std::string_view kShellOperationPrefix = "shell:";

bool is_shell_operation(std::string_view command);

// Answers `call`. Offered now: "log.write" (a page log record: level 1 trace .. 5 error, message)
// and the four window actions ("window.minimize", "window.toggle_maximize", "window.close",
// "window.start_dragging").
void run_shell_operation(Invocation& call, const AppHandle& app);

}  // namespace zantel_lib::platform::shell
