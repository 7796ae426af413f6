/*
 * Hands an address to GIO and turns a GError into a failed Result.
 */
#include "platform/shell/gtk/system_opener.h"

#include <fmt/format.h>
#include <gio/gio.h>

#include <string>

namespace zantel_lib::platform::shell {

Result<void> open_with_system_handler(std::string_view url) {
  GError* error = nullptr;
  // The copy adds the terminating null that a string_view may lack.
  if (g_app_info_launch_default_for_uri(std::string(url).c_str(), nullptr, &error)) return {};
  std::string message =
      fmt::format("failed to open {}: {}", url, error != nullptr ? error->message : "unknown error");
  g_clear_error(&error);
  return fail(std::move(message));
}

}  // namespace zantel_lib::platform::shell
