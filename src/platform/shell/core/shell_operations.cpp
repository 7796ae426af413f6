/*
 * Routes a call by its name after the prefix: the grant check comes first, then the operations
 * that need no window, then those that need one. A granted name that no branch handles, or one
 * that needs a window when there is none, ends in the "is not available" error. The helpers check
 * the argument fields and reject the call with a text saying what is missing. A path chosen in a
 * file dialog is admitted to the file scope, which later reads and writes consult.
 */
#include "platform/shell/core/shell_operations.h"

#include <fmt/format.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/log/log.h"
#include "platform/shell/core/file_access.h"
#include "platform/shell/core/grants.h"
#include "zantel_version.h"

namespace zantel_lib::platform::shell {

namespace {

constexpr std::string_view kCallerWindow = "main";
// Target of the records the page writes into the program's log.
constexpr std::string_view kPageLogTarget = "page";

void write_page_log(Invocation& call) {
  const nlohmann::json& args = call.args();
  const auto level = args.find("level");
  const auto message = args.find("message");
  // The range is tested as long long, before the later conversion to int, so 4294967297 is refused
  // and not cut down to 1.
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
  // Page level 1 has become 6 - 1 = 5 and page level 5 has become 1; the range check above keeps
  // the cast value within 1 to 5.
  log::write(log_level, kPageLogTarget, message->get_ref<const std::string&>());
  call.resolve(nullptr);
}

// Returns false without touching the window for a name that is none of the four actions, so a
// granted one such as "window.theme" falls through to the caller's "not available" answer.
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

// The text field `name` of the arguments, or nothing when it is absent or not a text.
std::optional<std::string> text_arg(const nlohmann::json& args, std::string_view name) {
  const auto it = args.find(name);
  if (it == args.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The page's files may lie in the home folder; a run registers its scope on first use.
FileScope& file_scope(const AppHandle& app) {
  // The scope lives in the app's managed state, so dialogs, reads and writes share one set of
  // admitted paths.
  if (app.try_state<FileScope>() == nullptr) {
    const char* home = std::getenv("HOME");
    // Without HOME the scope gets an empty path, and then only paths picked in a dialog are
    // allowed.
    app.manage<FileScope>(home != nullptr ? std::filesystem::path(home) : std::filesystem::path());
  }
  return app.state<FileScope>();
}

void run_file_operation(std::string_view operation, Invocation& call, const AppHandle& app) {
  const auto path = text_arg(call.args(), "path");
  if (!path) {
    call.reject(fmt::format("shell operation {} needs a path text", operation));
    return;
  }
  if (operation == "fs.read_text_file") {
    auto text = read_text_file(file_scope(app), *path);
    text ? call.resolve(*text) : call.reject(text.error().message());
    return;
  }
  // The caller passes just the two file operations, so what is not a read is a write from here on.
  const auto contents = text_arg(call.args(), "contents");
  if (!contents) {
    call.reject("shell operation fs.write_text_file needs a contents text");
    return;
  }
  auto written = write_text_file(file_scope(app), *path, *contents);
  written ? call.resolve(nullptr) : call.reject(written.error().message());
}

Result<FileDialogRequest> dialog_request(FileDialogRequest::Kind kind, const nlohmann::json& args) {
  FileDialogRequest request;
  request.kind = kind;
  request.title = text_arg(args, "title").value_or("");
  request.default_path = text_arg(args, "default_path").value_or("");
  const auto filters = args.find("filters");
  // Absent and null both mean a dialog without filters; another kind of value that is no list is
  // an error.
  if (filters == args.end() || filters->is_null()) return request;
  if (!filters->is_array()) return fail("dialog filters must be a list");
  for (const nlohmann::json& entry : *filters) {
    const auto extensions = entry.is_object() ? entry.find("extensions") : entry.end();
    // One malformed entry fails the whole request before a dialog is shown. A missing name is let
    // through as an empty one, a missing extension list is not.
    if (!entry.is_object() || extensions == entry.end() || !extensions->is_array()) {
      return fail("a dialog filter needs a name and a list of extensions");
    }
    FileFilter filter{text_arg(entry, "name").value_or(""), {}};
    for (const nlohmann::json& extension : *extensions) {
      if (!extension.is_string()) return fail("a dialog filter's extensions must be texts");
      filter.extensions.push_back(extension.get<std::string>());
    }
    request.filters.push_back(std::move(filter));
  }
  return request;
}

// The chosen path answers the call and is admitted to the file scope, so the page may read or
// write exactly that file afterwards.
void run_dialog(FileDialogRequest::Kind kind, Invocation& call, const AppHandle& app, Window& window) {
  auto request = dialog_request(kind, call.args());
  if (!request) {
    call.reject(request.error().message());
    return;
  }
  // The call moves into the callback because choose_file may return long before the user picks
  // anything; the caller's object is then no longer pending. The app handle is copied in to reach
  // the file scope at that time. If the callback is destroyed without being run, the call's
  // destructor rejects it.
  window.choose_file(std::move(*request), [app, call = std::move(call)](auto chosen) mutable {
    // There are two layers: a failed result is an error, while an empty optional inside a good
    // result means the user cancelled and answers null.
    if (!chosen) {
      call.reject(chosen.error().message());
    } else if (!*chosen) {
      call.resolve(nullptr);
    } else {
      // Admitted before the answer goes out, so the page can use the path as soon as it receives
      // it.
      file_scope(app).admit(**chosen);
      call.resolve((*chosen)->string());
    }
  });
}

void open_url(Invocation& call, Window& window) {
  const auto url = text_arg(call.args(), "url");
  if (!url) {
    call.reject("shell operation opener.open_url needs a url text");
    return;
  }
  // Window::open_url expects its caller to have made this check.
  if (!opener_allows(*url)) {
    call.reject(fmt::format("the opener does not open {}", *url));
    return;
  }
  auto opened = window.open_url(*url);
  opened ? call.resolve(nullptr) : call.reject(opened.error().message());
}

}  // namespace

bool is_shell_operation(std::string_view command) {
  return command.starts_with(kShellOperationPrefix);
}

void run_shell_operation(Invocation& call, const AppHandle& app) {
  // Relies on is_shell_operation having accepted the name: "shell:log.write" becomes "log.write".
  // The view points into the call's own command text.
  const std::string_view operation = std::string_view(call.command()).substr(kShellOperationPrefix.size());
  // Comes before every branch, so a name missing from the table gets "not allowed", even if no
  // such operation exists.
  if (!is_granted(kCallerWindow, operation)) {
    call.reject(fmt::format("shell operation {} is not allowed in window {}", operation, kCallerWindow));
    return;
  }
  if (operation == "log.write") {
    write_page_log(call);
    return;
  }
  if (operation == "app.version") {
    call.resolve(kVersion);
    return;
  }
  if (operation == "fs.read_text_file" || operation == "fs.write_text_file") {
    run_file_operation(operation, call, app);
    return;
  }
  if (operation.starts_with("biometric.")) {
    call.reject("Biometric authentication is not available on this system");
    return;
  }
  // The remaining operations act on the native window; without one they fall through to the last
  // reject.
  if (Window* window = app.window(kCallerWindow); window != nullptr) {
    if (operation == "dialog.open" || operation == "dialog.save") {
      run_dialog(operation == "dialog.open" ? FileDialogRequest::Kind::open : FileDialogRequest::Kind::save,
                 call, app, *window);
      // Leaves without using operation again, because it views the text of a call that has been
      // moved away and may already be gone.
      return;
    }
    if (operation == "opener.open_url") {
      open_url(call, *window);
      return;
    }
    if (operation.starts_with("window.") && run_window_action(operation, *window)) {
      call.resolve(nullptr);
      return;
    }
  }
  call.reject(fmt::format("shell operation {} is not available", operation));
}

}  // namespace zantel_lib::platform::shell
