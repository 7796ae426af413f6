// The database a pull brings: received into a private temporary file beside the local database, no
// longer than its own header says it is; checked and brought up to the current schema; its rows (never
// its triggers, views, indexes or other tables) copied into a database built by this program's own
// migrations, read back through the program's readers, and that database copied over the local one in
// one transaction, after a copy of the local one was kept. One pull owns one instance on its own thread;
// the temporary files go when it ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "infra/db/db.h"
#include "platform/error/error.h"
#include "platform/http/http_client.h"

namespace zantel_lib::service::webdav_service {

inline constexpr std::string_view kNotADatabase = "Downloaded file is not a zantel database";
inline constexpr std::string_view kDamaged = "Downloaded database is damaged";
inline const std::string kNewerSchema = "Downloaded database " + std::string(infra::db::kFromNewerVersion);
inline constexpr std::string_view kNotUpgraded = "Downloaded database could not be brought up to date";
inline constexpr std::string_view kIncomplete =
    "Downloaded database lacks tables or columns of zantel's schema";
inline constexpr std::string_view kUnreadable = "Downloaded database holds records zantel cannot read";
inline constexpr std::string_view kWriteFailed = "Failed to write downloaded DB to local disk";
inline constexpr std::string_view kNotKept =
    "Failed to keep a copy of the local database before the pull; nothing was pulled";

class PulledDatabase final : public platform::http::BodyReader {
 public:
  // `local` is the database the pull replaces; the temporary file lies in its folder.
  explicit PulledDatabase(std::filesystem::path local) : local_(std::move(local)) {}
  ~PulledDatabase() override;
  PulledDatabase(const PulledDatabase&) = delete;
  PulledDatabase& operator=(const PulledDatabase&) = delete;

  // Only a successful answer's body is taken.
  bool accept(long status) override { return status >= 200 && status <= 299; }
  // Ends the transfer as soon as the first bytes show that no database is coming, or as soon as the body
  // grows past the size its header states (page size times page count).
  bool write(std::string_view piece) override;

  // Whether the body was refused for what it holds (as opposed to not arriving), and the error text.
  bool refused() const { return !refusal_.empty(); }
  std::string_view refusal() const { return refusal_; }
  // Whether writing the temporary file failed.
  bool local_failure() const { return local_failure_; }

  // Checks the received file (SQLite header, quick_check "ok", a migrations table no newer than ours),
  // drops its triggers and views, migrates it and requires every table and column of the current
  // schema; copies the rows of those tables into a new database built by our migrations, requires the
  // export's, the MCP layer's and the overview's readers to take every row, keeps a copy of the local
  // database (none when there is no local file) and installs the new database over it; the local
  // database is created when missing. The kept copy, or one of the errors above, after which the local
  // database is unchanged.
  platform::Result<std::optional<std::filesystem::path>> install();

 private:
  bool open_temporary(std::filesystem::path& temporary, int& fd) const;
  bool take_header(std::string_view header);
  bool append(std::string_view piece);
  platform::Result<void> check_and_migrate();
  platform::Result<void> build_from_rows();
  platform::Result<void> copy_over_local();

  std::filesystem::path local_;
  std::filesystem::path temporary_;  // the received file
  std::filesystem::path rebuilt_;    // the database built from its rows
  std::string head_;                 // the first bytes, until there are enough to tell a database
  std::uint64_t stated_size_ = 0;    // what the header says the database holds, in bytes
  std::uint64_t received_ = 0;
  int fd_ = -1;
  std::string refusal_;
  bool local_failure_ = false;
};

// What the temporary files of a pull into `local` are named with: ".zantel.db.pull-" for zantel.db.
inline std::string pull_file_prefix(const std::filesystem::path& local) {
  return "." + local.filename().string() + ".pull-";
}

}  // namespace zantel_lib::service::webdav_service
