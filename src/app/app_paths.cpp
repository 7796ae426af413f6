#include "app/app_paths.h"

#include <cstdlib>

namespace zantel_lib::app {

platform::Result<std::filesystem::path> app_data_dir() {
  // A relative XDG_DATA_HOME is invalid and ignored, as the base-directory rules say.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
    return std::filesystem::path(xdg) / kIdentifier;
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".local" / "share" / kIdentifier;
  }
  return platform::fail("neither XDG_DATA_HOME nor HOME is set");
}

}  // namespace zantel_lib::app
