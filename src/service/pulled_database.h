// The database a pull brings: received into a private temporary file beside the local database, then
// checked, brought up to the current schema and copied over the local database in one transaction.
// One pull owns one instance on its own thread; the temporary files go when it ends.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/error/error.h"
#include "platform/http/http_client.h"

namespace zantel_lib::service::webdav_service {

inline constexpr std::string_view kNotADatabase = "Downloaded file is not a zantel database";
inline constexpr std::string_view kDamaged = "Downloaded database is damaged";
inline constexpr std::string_view kNewerSchema = "Downloaded database comes from a newer version of zantel";
inline constexpr std::string_view kNotUpgraded = "Downloaded database could not be brought up to date";
inline constexpr std::string_view kIncomplete =
    "Downloaded database lacks tables or columns of zantel's schema";
inline constexpr std::string_view kUnreadable = "Downloaded database holds records zantel cannot read";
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
  // Ends the transfer as soon as the first bytes show that no database is coming.
  bool write(std::string_view piece) override;

  // Whether the body was refused for its first bytes (as opposed to not arriving).
  bool refused() const { return refused_; }
  // Whether writing the temporary file failed.
  bool local_failure() const { return local_failure_; }

  // Checks the received file (SQLite header, quick_check "ok", a migrations table no newer than ours),
  // migrates it, requires every table and column of the current schema and every record to read, and
  // installs it over the local database in the program's own journal mode; the local database is
  // created when missing. The errors are the constants above; the local database is unchanged after any
  // of them.
  platform::Result<void> install();

 private:
  bool open_temporary();
  bool append(std::string_view piece);
  platform::Result<void> check_and_migrate();

  std::filesystem::path local_;
  std::filesystem::path temporary_;
  std::string head_;  // the first bytes, until there are enough to tell a database
  int fd_ = -1;
  bool refused_ = false;
  bool local_failure_ = false;
};

// What the temporary files of a pull into `local` are named with: ".zantel.db.pull-" for zantel.db.
inline std::string pull_file_prefix(const std::filesystem::path& local) {
  return "." + local.filename().string() + ".pull-";
}

}  // namespace zantel_lib::service::webdav_service
