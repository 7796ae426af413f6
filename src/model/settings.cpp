/*
 * Serializes the settings for the file, without the WebDAV password.
 */
#include "model/settings.h"

#include "model/settings_json.h"

namespace zantel_lib::model {

std::string settings_file_text(const AppSettings& settings) {
  // A copy, so the caller's record keeps its password.
  AppSettings stored = settings;
  if (stored.webdav) stored.webdav->password.reset();
  return platform::json::to_pretty(stored);
}

}  // namespace zantel_lib::model
