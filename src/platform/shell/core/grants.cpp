/*
 * Holds the permission tables as constants and answers yes or no questions about them. An
 * operation must equal a table entry, a URL must begin with one of the opener's prefixes, and a
 * path is compared in its resolved form with the home folder and the admitted paths. Only the set
 * of admitted paths changes after construction, so the mutex guards that alone.
 */
#include "platform/shell/core/grants.h"

#include <algorithm>
#include <array>
#include <system_error>

#include "platform/text/ascii.h"

namespace zantel_lib::platform::shell {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMainWindow = "main";

constexpr auto kMainWindowGrants = std::to_array<std::string_view>({
    // application
    "app.version",
    "app.name",
    "app.identifier",
    "app.package_kind",
    "app.shell_version",
    "app.register_listener",
    "app.remove_listener",
    // events
    "event.listen",
    "event.unlisten",
    "event.emit",
    "event.emit_to",
    // window: reading its state
    "window.list",
    "window.position",
    "window.size",
    "window.scale_factor",
    "window.monitors",
    "window.cursor_position",
    "window.theme",
    "window.is_maximized",
    "window.is_minimized",
    "window.is_focused",
    "window.is_decorated",
    "window.is_visible",
    // window: the four actions of the page's title bar
    "window.close",
    "window.minimize",
    "window.start_dragging",
    "window.toggle_maximize",
    // dialogs
    "dialog.ask",
    "dialog.confirm",
    "dialog.message",
    "dialog.save",
    "dialog.open",
    // files, within FileScope
    "fs.exists",
    "fs.read_text_file",
    "fs.write_text_file",
    // opener, within opener_allows
    "opener.open_url",
    "opener.reveal_item_in_dir",
    // log
    "log.write",
    // biometric (granted, but this program registers no such facility)
    "biometric.authenticate",
    "biometric.status",
});

// Each pattern is a prefix followed by "*", any text.
constexpr auto kOpenerPatterns =
    std::to_array<std::string_view>({"mailto:*", "tel:*", "http://*", "https://*"});

// What FileScope admits without a dialog.
constexpr auto kFileScopePatterns = std::to_array<std::string_view>({"$HOME", "$HOME/*"});

// The absolute, symlink-free form of `path`; empty when it cannot be formed.
fs::path canonical_form(const fs::path& path) {
  // A relative path would resolve against the current directory, so it is turned away first; both
  // allows and admit treat the empty result as a refusal.
  if (!path.is_absolute()) return {};
  std::error_code error;
  fs::path canonical = fs::weakly_canonical(path, error);
  return error ? fs::path() : canonical;
}

}  // namespace

std::span<const std::string_view> main_window_grants() {
  return kMainWindowGrants;
}

std::span<const std::string_view> opener_url_patterns() {
  return kOpenerPatterns;
}

std::span<const std::string_view> file_scope_patterns() {
  return kFileScopePatterns;
}

bool is_granted(std::string_view window_label, std::string_view operation) {
  // A window with another label has no grants at all. The operation is expected without its
  // "shell:" prefix.
  return window_label == kMainWindow &&
         std::find(kMainWindowGrants.begin(), kMainWindowGrants.end(), operation) != kMainWindowGrants.end();
}

bool opener_allows(std::string_view url) {
  // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there and
  // count as below 0x20.
  if (std::any_of(url.begin(), url.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
    return false;
  }
  return std::any_of(kOpenerPatterns.begin(), kOpenerPatterns.end(), [url](std::string_view pattern) {
    return text::starts_with_ignoring_case(url, pattern.substr(0, pattern.size() - 1));
  });
}

// An empty or relative home gives an empty home_, and then only admitted paths pass.
FileScope::FileScope(fs::path home) : home_(canonical_form(home)) {}

bool FileScope::allows(const fs::path& path) const {
  const fs::path canonical = canonical_form(path);
  if (canonical.empty()) return false;
  // With home /home/u, the file /home/u/a.txt has the parent /home/u and passes, while
  // /home/u/docs/a.txt has the parent /home/u/docs and must have been admitted.
  if (!home_.empty() && (canonical == home_ || canonical.parent_path() == home_)) return true;
  std::lock_guard lock(mutex_);
  return admitted_.contains(canonical);
}

void FileScope::admit(const fs::path& picked) {
  fs::path canonical = canonical_form(picked);
  // A path that cannot be resolved is dropped without an error; picking the same path again
  // changes nothing.
  if (canonical.empty()) return;
  std::lock_guard lock(mutex_);
  admitted_.insert(std::move(canonical));
}

}  // namespace zantel_lib::platform::shell
