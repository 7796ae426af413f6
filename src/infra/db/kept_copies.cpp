/*
 * Keeps dated copies of a database file beside it. The database is written into a temporary file
 * in the same folder, synced, renamed to a name made of reason and UTC time, and then the oldest
 * copies of that reason are pruned. A failure up to the rename removes the temporary file and
 * leaves earlier copies alone. The names are the sole record: pruning finds copies by prefix and
 * length and orders them as text, so the stamp must keep its fixed width.
 */
#include "infra/db/kept_copies.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>
#include <vector>

#include "infra/db/db.h"
#include "infra/db/log_target.h"
#include "platform/log/log.h"

namespace zantel_lib::infra::db {

namespace {

namespace fs = std::filesystem;
using platform::time::Timestamp;

std::string name_prefix(const fs::path& db_path, std::string_view reason) {
  return fmt::format("{}.{}-", db_path.filename().string(), reason);
}

// Fixed width of 19 characters with the largest unit first: 01:45:00.123 on 17 December 2026 gives
// 20261217-014500-123. Digits below the millisecond are cut off, not rounded.
std::string stamp(Timestamp taken) {
  const std::time_t seconds = taken.seconds_since_epoch();
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  return fmt::format("{:04}{:02}{:02}-{:02}{:02}{:02}-{:03}", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                     utc.tm_hour, utc.tm_min, utc.tm_sec, taken.nanosecond() / 1'000'000);
}

// Drops what lies below the millisecond, then adds one: 123,456,789 ns becomes 124,000,000, and
// 999,500,000 carries into the next second at 0.
Timestamp one_millisecond_later(Timestamp taken) {
  const std::uint32_t nanosecond = (taken.nanosecond() / 1'000'000 + 1) * 1'000'000;
  if (nanosecond < 1'000'000'000) return Timestamp::from_unix(taken.seconds_since_epoch(), nanosecond);
  return Timestamp::from_unix(taken.seconds_since_epoch() + 1, 0);
}

// The whole database at `source` written into the empty private file `temporary`, synced through `fd`.
Result<void> copy_database(const fs::path& source, const fs::path& temporary, int fd) {
  {
    // This block closes both connections before the sync below, which therefore follows the
    // engine's last write.
    auto from = open_read_only(source);
    if (!from) return fwd(from);
    auto to = open_connection(temporary);
    if (!to) return fwd(to);
    // The copy is written once and renamed into place only when whole: no journal needed.
    auto off = to->query_one("PRAGMA journal_mode = OFF", {}, [](const Row& row) { return row.get_text(0); });
    if (!off) return fwd(off);
    if (auto copied = from->copy_into(*to); !copied) return copied;
  }
  if (::fsync(fd) != 0) return platform::fail(std::strerror(errno));
  return {};
}

// Gives the finished copy the first free name from `taken` on; never replaces a file.
Result<fs::path> name_copy(const fs::path& db_path, std::string_view reason, const fs::path& temporary,
                           Timestamp taken) {
  const fs::path folder = temporary.parent_path();
  for (int attempt = 0; attempt < 1000; ++attempt, taken = one_millisecond_later(taken)) {
    const fs::path kept = folder / kept_copy_name(db_path, reason, taken);
    // RENAME_NOREPLACE makes the test for a free name and the rename one step, so a copy made at
    // the same moment elsewhere cannot be overwritten. A taken name moves on by a millisecond, for
    // at most 1000 names.
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0) return kept;
    if (errno != EEXIST) return platform::fail(std::strerror(errno));
  }
  return platform::fail("no free name for the copy");
}

// The file's own fsync does not cover its new folder entry. Failure is ignored here, since the
// copy already has its name.
void sync_folder(const fs::path& folder) {
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

// Removes the oldest copies of `reason` beyond the number kept; the stamps sort as the times do.
void remove_older_copies(const fs::path& db_path, std::string_view reason) {
  const fs::path folder = db_path.parent_path().empty() ? fs::path(".") : db_path.parent_path();
  const std::string prefix = name_prefix(db_path, reason);
  // The exact length keeps out journals beside a copy and longer reasons that begin alike: for
  // zantel.db and before-pull it is 22 + 19 = 41.
  const std::size_t length = prefix.size() + stamp(Timestamp()).size();
  std::vector<fs::path> copies;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() == length && name.starts_with(prefix)) copies.push_back(it->path());
  }
  // Also guards the subtraction below, which would otherwise point before the first element. With
  // seven copies, the first two go.
  if (copies.size() <= kKeptCopiesPerReason) return;
  std::sort(copies.begin(), copies.end());
  for (auto it = copies.begin(); it != copies.end() - kKeptCopiesPerReason; ++it) {
    if (std::error_code failed; !fs::remove(*it, failed) && failed)
      platform::log::warn(kLogTarget, "cannot remove the old copy {}: {}", it->string(), failed.message());
  }
}

}  // namespace

std::string kept_copy_name(const fs::path& db_path, std::string_view reason, Timestamp taken) {
  return name_prefix(db_path, reason) + stamp(taken);
}

std::string kept_copy_temporary_prefix(const fs::path& db_path) {
  return "." + db_path.filename().string() + ".keep-";
}

Result<std::optional<fs::path>> keep_copy(const fs::path& db_path, std::string_view reason, Timestamp now) {
  std::error_code ec;
  if (!fs::exists(db_path, ec)) return std::nullopt;
  const fs::path folder = db_path.parent_path().empty() ? fs::path(".") : db_path.parent_path();
  // The same folder keeps the rename within one file system, and the leading dot keeps pruning
  // from matching unfinished copies. mkostemp writes the final name into this string.
  std::string temporary = (folder / (kept_copy_temporary_prefix(db_path) + "XXXXXX")).string();
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) return platform::fail(std::strerror(errno));
  // fd is closed only after the connections are: closing a descriptor drops the process's POSIX
  // locks on that file, SQLite's included.
  auto copied = copy_database(db_path, temporary, fd);
  ::close(fd);
  Result<fs::path> kept =
      copied ? name_copy(db_path, reason, temporary, now) : std::unexpected(copied.error());
  if (!kept) {
    fs::remove(temporary, ec);
    return std::unexpected(std::move(kept.error()));
  }
  sync_folder(folder);
  // Runs once the new copy has its name, so that copy counts towards the number kept.
  remove_older_copies(db_path, reason);
  return *kept;
}

}  // namespace zantel_lib::infra::db
