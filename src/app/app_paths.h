// Where this user's data lives: $XDG_DATA_HOME/app.zantel, else ~/.local/share/app.zantel, with the
// log folder logs/ and the web view's storage webview/ inside. Reads the environment on each call; any
// thread.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/error/error.h"

namespace zantel_lib::app {

inline constexpr std::string_view kIdentifier = "app.zantel";

// Fails when neither XDG_DATA_HOME (absolute) nor HOME is set.
platform::Result<std::filesystem::path> app_data_dir();

inline std::filesystem::path log_dir(const std::filesystem::path& data_dir) {
  return data_dir / "logs";
}

// The window's web view keeps the page's local storage here.
inline std::filesystem::path web_storage_dir(const std::filesystem::path& data_dir) {
  return data_dir / "webview";
}

}  // namespace zantel_lib::app
