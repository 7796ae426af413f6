// The user's settings kept in settings.json (`AppSettings` with the WebDAV account), their compact
// form (get_settings), the file's pretty form, and their reader. Plain values; any thread.
#pragma once

#include <optional>
#include <string>

namespace zantel_lib::model {

struct WebDavSettings {
  std::string url;
  std::string username;
  std::optional<std::string> password;  // lives in the credential store, never in the file

  friend bool operator==(const WebDavSettings&, const WebDavSettings&) = default;
};

// Every field none is the default record. None stays apart from false.
struct AppSettings {
  std::optional<WebDavSettings> webdav;
  std::optional<bool> biometrics_enabled;
  std::optional<bool> app_lock_enabled;
  std::optional<std::string> app_lock_password;  // the front end's verifier, opaque here

  friend bool operator==(const AppSettings&, const AppSettings&) = default;
};

// The content of settings.json: the pretty form with the WebDAV password written as null.
// An older file that still holds the password in clear reads with it (json::from_text), so the
// settings service can move it into the credential store.
std::string settings_file_text(const AppSettings& settings);

}  // namespace zantel_lib::model
