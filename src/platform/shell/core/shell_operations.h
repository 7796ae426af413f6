// The shell's own operations, which the page calls like commands under names "shell:<facility>.<op>"
// (for example "shell:log.write"); checked against the grants of window "main". Main thread only.
#pragma once

#include <string_view>

#include "platform/shell/core/app.h"
#include "platform/shell/core/invocation.h"

namespace zantel_lib::platform::shell {

inline constexpr std::string_view kShellOperationPrefix = "shell:";

bool is_shell_operation(std::string_view command);

// Answers `call` (or moves it away to answer later, a file dialog). Offered: "log.write" (a page log
// record: level 1 trace .. 5 error, message), "app.version", the four window actions, "dialog.open"
// and "dialog.save" (title, default_path, filters [{name, extensions}]; the chosen path or null),
// "fs.read_text_file" and "fs.write_text_file" (path, contents) within FileScope, "opener.open_url"
// (url) within opener_allows, and the two biometric operations, which always fail: this program has
// no biometric facility.
void run_shell_operation(Invocation& call, const AppHandle& app);

}  // namespace zantel_lib::platform::shell
