/*
 * Answers the page's calls to the shell itself. The operation name is what follows the command's
 * prefix, and it is checked against the grants before it is dispatched, so a name without a grant
 * is refused whether or not it exists. Each path through the dispatcher answers the invocation
 * once, with a resolve or a reject.
 */
#include "platform/shell/shell_operations.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "platform/log/log.h"
#include "platform/shell/grants.h"

namespace zantel_lib::platform::shell {

namespace {

constexpr std::string_view kCallerWindow = "main";
// Target of the records the page writes into the program's log.
constexpr std::string_view kPageLogTarget = "page";

void write_page_log(Invocation& call) {
  const nlohmann::json& args = call.args();
  const auto level = args.find("level");
  const auto message = args.find("message");
  // The type test must come first, because reading a non-number as one throws. The range is tested
  // on the wide type, so a huge value cannot be narrowed into 1 to 5.
  if (level == args.end() || !level->is_number_integer() || level->get<long long>() < 1 ||
      level->get<long long>() > 5) {
    call.reject("a page log record needs a level from 1 (trace) to 5 (error)");
    return;
  }
  if (message == args.end() || !message->is_string()) {
    call.reject("a page log record needs a message text");
    return;
  }
  // The page numbers levels from trace upwards; the log facade numbers them from error downwards.
  const auto log_level = static_cast<log::Level>(6 - level->get<int>());
  // Page level 1 arrives here as 5, and page level 5 as 1.
  log::write(log_level, kPageLogTarget, message->get_ref<const std::string&>());
  call.resolve(nullptr);
}

// False means the name matched no action and the window was not touched.
bool run_window_action(std::string_view operation, Window& window) {
  if (operation == "window.minimize") {
    window.minimize();
  } else if (operation == "window.toggle_maximize") {
    window.toggle_maximize();
  } else if (operation == "window.close") {
    window.close();
  } else if (operation == "window.start_dragging") {
    window.start_dragging();
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool is_shell_operation(std::string_view command) {
  return command.starts_with(kShellOperationPrefix);
}

void run_shell_operation(Invocation& call, const AppHandle& app) {
  // Call only after is_shell_operation() held: substr throws when the command is shorter than the
  // prefix.
  const std::string_view operation = std::string_view(call.command()).substr(kShellOperationPrefix.size());
  if (!is_granted(kCallerWindow, operation)) {
    call.reject(fmt::format("shell operation {} is not allowed in window {}", operation, kCallerWindow));
    return;
  }
  if (operation == "log.write") {
    write_page_log(call);
    return;
  }
  if (operation.starts_with("window.")) {
    Window* window = app.window(kCallerWindow);
    // A missing window and an unknown action both fall through to the last reject.
    if (window != nullptr && run_window_action(operation, *window)) {
      call.resolve(nullptr);
      return;
    }
  }
  call.reject(fmt::format("shell operation {} is not available", operation));
}

}  // namespace zantel_lib::platform::shell
