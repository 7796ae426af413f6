// Where this user's data lives: $XDG_DATA_HOME/app.zantel, else ~/.local/share/app.zantel, with the
// log folder logs/ inside. Reads the environment on each call; any thread.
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

}  // namespace zantel_lib::app
