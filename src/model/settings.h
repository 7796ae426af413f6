// The user's settings kept in settings.json (`AppSettings` with the WebDAV account), their compact
// form (get_settings), the file's pretty form, and their reader. Plain values; any thread.
#pragma once

#include <optional>
#include <string>

#include "platform/json/record.h"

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

namespace zantel_lib::platform::json {

template <>
struct Describe<model::WebDavSettings> {
  using T = model::WebDavSettings;
  static constexpr std::string_view name = "WebDavSettings";
  static constexpr Absent absent = Absent::Null;
  static inline const auto fields = std::make_tuple(
      required("url", &T::url), required("username", &T::username), optional("password", &T::password));
};

template <>
struct Describe<model::AppSettings> {
  using T = model::AppSettings;
  static constexpr std::string_view name = "AppSettings";
  static constexpr Absent absent = Absent::Null;
  static inline const auto fields =
      std::make_tuple(optional("webdav", &T::webdav), optional("biometrics_enabled", &T::biometrics_enabled),
                      optional("app_lock_enabled", &T::app_lock_enabled),
                      optional("app_lock_password", &T::app_lock_password));
};

}  // namespace zantel_lib::platform::json
