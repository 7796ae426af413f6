// The user's settings in settings.json, except the WebDAV password, which only the Secret Service
// keeps. Every load reads the file anew; saving replaces it atomically. Setup registers one service for
// the run; load and save may be called from any thread (no lock: a load racing a save sees either file).
#pragma once

#include <atomic>
#include <filesystem>

#include "model/settings.h"
#include "platform/error/error.h"

namespace zantel_lib::service::settings_service {

class SettingsService {
 public:
  explicit SettingsService(std::filesystem::path path) : path_(std::move(path)) {}

  const std::filesystem::path& path() const { return path_; }

  // The stored settings with the WebDAV password from the Secret Service. No file gives the defaults;
  // content that does not parse gives the defaults and a warning. Fails with "Failed to read settings
  // file" when the file cannot be read or is not UTF-8, and with "The Secret Service did not answer"
  // when the password is needed and the store stays silent. A password still in the file in clear is
  // moved into the Secret Service and the file rewritten without it; without a store the file stays as
  // it is (one warning per run).
  platform::Result<model::AppSettings> load() const;

  // Keeps the WebDAV password in the Secret Service (or removes it when none is given) and writes the
  // rest with null in its place: a temporary file, synced, renamed over settings.json, mode 0600.
  // When the password cannot be stored, nothing is written.
  platform::Result<void> save(const model::AppSettings& settings) const;

 private:
  // Stores the password that `settings` read from the file in clear and rewrites the file without it.
  void move_clear_text_password(const model::AppSettings& settings) const;

  std::filesystem::path path_;
  mutable std::atomic<bool> warned_clear_text_{false};
};

}  // namespace zantel_lib::service::settings_service
