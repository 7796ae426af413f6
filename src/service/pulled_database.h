// The database a pull brings: received into a private temporary file beside the local database, then
// checked, brought up to the current schema and copied over the local database in one transaction.
// One pull owns one instance on its own thread; the temporary files go when it ends.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/error/error.h"
#include "platform/http/http_client.h"

namespace zantel_lib::service::webdav_service {

inline constexpr std::string_view kNotADatabase = "Downloaded file is not a zantel database";
inline constexpr std::string_view kDamaged = "Downloaded database is damaged";
inline constexpr std::string_view kNewerSchema = "Downloaded database comes from a newer version of zantel";
inline constexpr std::string_view kNotUpgraded = "Downloaded database could not be brought up to date";
inline constexpr std::string_view kWriteFailed = "Failed to write downloaded DB to local disk";

class PulledDatabase final : public platform::http::BodyReader {
 public:
  // `local` is the database the pull replaces; the temporary file lies in its folder.
  explicit PulledDatabase(std::filesystem::path local) : local_(std::move(local)) {}
  ~PulledDatabase() override;
  PulledDatabase(const PulledDatabase&) = delete;
  PulledDatabase& operator=(const PulledDatabase&) = delete;

  // Only a successful answer's body is taken.
  bool accept(long status) override { return status >= 200 && status <= 299; }
  bool write(std::string_view piece) override;

  // Whether writing the temporary file failed (as opposed to the body not arriving).
  bool local_failure() const { return local_failure_; }

  // Checks the received file (SQLite header, quick_check "ok", a migrations table no newer than ours),
  // migrates it and installs it over the local database, which is created when missing. The errors
  // are the constants above; the local database is unchanged after any of them.
  platform::Result<void> install();

 private:
  bool open_temporary();
  platform::Result<void> check_and_migrate();

  std::filesystem::path local_;
  std::filesystem::path temporary_;
  int fd_ = -1;
  bool local_failure_ = false;
};

}  // namespace zantel_lib::service::webdav_service
