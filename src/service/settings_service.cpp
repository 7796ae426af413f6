/*
 * Keeps the settings in two places that belong together: the text in settings.json and the WebDAV
 * password in the credential store. A load parses the file first, because the account it names is
 * needed to ask for the password. A save goes the other way, password first and file last, so a
 * password that cannot be stored leaves the file as it was. No settings are cached between calls;
 * what loads share is the flag that limits a warning.
 */
#include "service/settings_service.h"

#include <string>
#include <string_view>
#include <system_error>

#include "model/settings_json.h"
#include "platform/fs/private_files.h"
#include "platform/fs/read_file.h"
#include "platform/log/log.h"
#include "platform/secret/credential_store.h"
#include "platform/text/utf8.h"

namespace zantel_lib::service::settings_service {

namespace {

constexpr std::string_view kTarget = "zantel_lib::service::settings_service";

platform::Result<std::string> read_text(const std::filesystem::path& path) {
  auto text = platform::fs::read_file(path, platform::fs::Links::refuse);  // ours, never what a link names
  if (!text) return text;
  if (!platform::text::is_valid_utf8(*text)) return platform::fail("stream did not contain valid UTF-8");
  return text;
}

// A missing folder is the data folder: private. Failing here shows in the write's error.
platform::Result<void> replace_file(const std::filesystem::path& path, std::string_view text) {
  if (!path.parent_path().empty()) (void)platform::fs::create_private_folders(path.parent_path());
  return platform::fs::replace_private_file(path, text);
}

// Load, save and the move of a clear-text password all build the key here, so a password is looked
// up under the URL and user name it was stored under.
platform::secret::WebDavAccount account_of(const model::WebDavSettings& webdav) {
  return {webdav.url, webdav.username};
}

}  // namespace

platform::Result<model::AppSettings> SettingsService::load() const {
  std::error_code ec;
  // A failed existence test counts as no file, so the defaults come back instead of an error.
  if (!std::filesystem::exists(path_, ec) || ec) return model::AppSettings{};
  auto text = read_text(path_);
  if (!text) return std::unexpected(std::move(text.error()).context("Failed to read settings file"));

  auto settings = platform::json::from_text<model::AppSettings>(*text);
  if (!settings) {
    platform::log::warn(kTarget, "settings.json does not parse, using the default settings: {}",
                        settings.error().message());
    return model::AppSettings{};
  }
  if (!settings->webdav) return std::move(*settings);
  if (settings->webdav->password) {
    // The settings are passed as const, so the caller still gets the password whether the move
    // succeeds or not.
    move_clear_text_password(*settings);
    return std::move(*settings);
  }
  auto password = platform::secret::load(account_of(*settings->webdav));
  if (password) {
    settings->webdav->password = std::move(*password);
  } else if (password.error().message() == platform::secret::kNoAnswer) {
    // An account without its password would be saved back without it, dropping the stored one.
    return fwd(password);
  } else {
    platform::log::warn(kTarget, "the WebDAV password could not be read from the Secret Service: {}",
                        password.error().message());
  }
  return std::move(*settings);
}

// The order protects the password: the file is rewritten only once the store has taken it, and a
// failed store leaves the file untouched.
void SettingsService::move_clear_text_password(const model::AppSettings& settings) const {
  const auto& webdav = *settings.webdav;
  auto moved = platform::secret::store(account_of(webdav), *webdav.password);
  // settings_file_text writes the password as null.
  if (moved) moved = replace_file(path_, model::settings_file_text(settings));
  // The exchange runs only after a failure, so a success does not use up the warning, and of
  // several threads failing at once just one logs.
  if (!moved && !warned_clear_text_.exchange(true)) {
    platform::log::warn(kTarget, "settings.json keeps the WebDAV password in clear: {}",
                        moved.error().message());
  }
}

platform::Result<void> SettingsService::save(const model::AppSettings& settings) const {
  if (settings.webdav && settings.webdav->password) {
    if (auto stored = platform::secret::store(account_of(*settings.webdav), *settings.webdav->password);
        !stored) {
      // Returned without the added context, so the text stays exactly kNoAnswer, the same text
      // load passes on.
      if (stored.error().message() == platform::secret::kNoAnswer) return stored;
      return std::unexpected(
          std::move(stored.error()).context("Failed to store the WebDAV password in the Secret Service"));
    }
  } else if (auto removed = platform::secret::remove(); !removed) {
    // Without a reachable store there is no entry this could leave behind in the clear.
    platform::log::warn(kTarget, "the WebDAV password could not be removed from the Secret Service: {}",
                        removed.error().message());
  }
  // settings_file_text writes the password as null.
  if (auto written = replace_file(path_, model::settings_file_text(settings)); !written) {
    return std::unexpected(std::move(written.error()).context("Failed to write settings file"));
  }
  return {};
}

}  // namespace zantel_lib::service::settings_service
