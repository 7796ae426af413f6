// The JSON form of the settings (the file and get_settings): the descriptors by which the
// record codecs read and write them. Included only by the files that read or write JSON.
#pragma once

#include "model/settings.h"
#include "platform/json/record.h"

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
