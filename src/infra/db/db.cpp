#include "infra/db/db.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "infra/db/connection_lease.h"
#include "infra/db/log_target.h"
#include "platform/fs/private_files.h"
#include "platform/log/log.h"

namespace zantel_lib::infra::db {

namespace {
constexpr auto kBusyTimeout = std::chrono::milliseconds(5000);
constexpr int kStandardFlags = open_flags::read_write | open_flags::create | open_flags::uri |
                               open_flags::no_mutex | open_flags::extended_result_codes;

// A database file that does not exist yet is built whole beside `path` without a journal and moved into
// place: two disk syncs (the file, then the folder's entry) instead of the four of a first journaled
// transaction. An interrupted build leaves a temporary file only, which the next build removes; when a
// file appeared at `path` meanwhile, or anything here fails, the file at `path` is left to the usual way.
void place_new_database(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  const std::string prefix = platform::fs::temporary_prefix(path);
  platform::fs::remove_leftovers(folder, prefix);
  static std::atomic<unsigned> builds{0};
  const std::filesystem::path temporary =
      folder / fmt::format("{}{}-{}", prefix, getpid(), builds.fetch_add(1, std::memory_order_relaxed));
  if (!platform::fs::create_private_file(temporary)) return;
  bool built = false;
  if (auto connection = open_connection(temporary)) {
    built =
        connection->query_one("PRAGMA journal_mode = OFF", {}, [](const Row& row) { return row.get_text(0); })
            .has_value() &&
        run_migrations(*connection).has_value();
  }
  if (!built || renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return;
  }
  if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    fsync(dir);
    close(dir);
  }
}

// The database and its journals are written in place, so a link at any of their names would carry the
// writes out of the data folder: such a start is refused, naming the file, and the link is left for the
// user to look at.
Result<void> refuse_links(const std::filesystem::path& path) {
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    const std::filesystem::path file = path.string() + suffix;
    if (std::error_code ec; std::filesystem::is_symlink(std::filesystem::symlink_status(file, ec))) {
      return platform::fail(
          fmt::format("{} is a symbolic link; the database and its journals must be files of "
                      "their own in that folder",
                      file.string()));
    }
  }
  return {};
}

// The files init_db found made by a newer version, with their refusal: open_connection refuses them for
// the rest of the run, so nothing of this program writes them.
class Refusals {
 public:
  void add(const std::filesystem::path& path, std::string reason) {
    const std::lock_guard lock(mutex_);
    files_.emplace_back(path, std::move(reason));
    any_.store(true, std::memory_order_release);
  }
  std::optional<std::string> of(const std::filesystem::path& path) const {
    if (!any_.load(std::memory_order_acquire)) return std::nullopt;
    const std::lock_guard lock(mutex_);
    for (const auto& [file, reason] : files_)
      if (file == path) return reason;
    return std::nullopt;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::filesystem::path, std::string>> files_;
  std::atomic<bool> any_{false};
};

Refusals& refusals() {
  static Refusals all;
  return all;
}

// A file of a newer version is refused here, and by open_connection for the rest of the run, so nothing
// of this program writes it.
Result<void> refuse_if_newer(Connection& connection, const std::filesystem::path& path) {
  auto version = schema_version(connection);
  if (!version) return {};
  auto known = refuse_newer_schema(*version);
  if (!known) refusals().add(path, known.error().message());
  return known;
}

// The first connection that may write plays back a journal left beside the file: with one there, the
// file is read for its version first on a connection that may not. One that cannot read it (not a
// database, a hot journal to roll back) leaves the file to the usual open.
Result<void> refuse_newer_file_read_only(const std::filesystem::path& path) {
  std::error_code ec;
  const bool journal = std::filesystem::exists(path.string() + "-journal", ec) ||
                       std::filesystem::exists(path.string() + "-wal", ec);
  if (!journal || !std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) == 0 ||
      ec)
    return {};
  auto connection = open_read_only(path);
  if (!connection) return {};
  return refuse_if_newer(*connection, path);
}

}  // namespace

bool is_database_header(std::string_view first_bytes) {
  if (first_bytes.size() < kFileHeaderSize || !first_bytes.starts_with(kFileHeader)) return false;
  const auto byte = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(first_bytes[at]));
  };
  // The engine's own test: offset 16 holds the page size big-endian, 1 standing for 65536; offset 20 the
  // bytes each page keeps back; offset 19 the format a reader must know; 21 to 23 the payload fractions.
  const unsigned page_size = byte(16) << 8 | byte(17) << 16;
  return (page_size & (page_size - 1)) == 0 && page_size >= 512 && page_size <= 65536 &&
         page_size - byte(20) >= 480 && byte(19) <= 2 && byte(21) == 64 && byte(22) == 32 && byte(23) == 32;
}

std::optional<std::string> write_refusal(const std::filesystem::path& path) {
  return refusals().of(path);
}

Result<Connection> open_connection(const std::filesystem::path& path) {
  if (auto refused = refusals().of(path)) return platform::fail(std::move(*refused));
  // Connections carry no mutex of their own, so the engine itself must be built thread-safe.
  if (sqlite3_threadsafe() == 0)
    return platform::fail("SQLite was compiled or configured for single-threaded use only");
  auto connection = Connection::open(path, kStandardFlags);
  if (!connection) return connection;
  if (auto set = connection->set_busy_timeout(kBusyTimeout); !set) return fwd(set);
  // Debian's engine leaves foreign-key enforcement off by default; the cascades depend on it.
  if (auto on = connection->execute("PRAGMA foreign_keys = ON"); !on) return fwd(on);
  // The schema is read now, so that a connection opened ahead of its work (a lease, each of kronbel's
  // runs) does not read it inside that work. A file the engine cannot read fails at its first statement.
  (void)connection->execute_batch("SELECT 1 FROM sqlite_schema LIMIT 0");
  return connection;
}

Result<Connection> open_read_only(const std::filesystem::path& path) {
  auto connection = Connection::open(path, open_flags::read_only | open_flags::uri | open_flags::no_mutex |
                                               open_flags::extended_result_codes);
  if (!connection) return connection;
  if (auto set = connection->set_busy_timeout(kBusyTimeout); !set) return fwd(set);
  return connection;
}

Result<void> init_db(const std::filesystem::path& path) {
  // The data is a person's whole wealth: a private folder, and a private file whose mode SQLite passes on
  // to the journals it creates beside it.
  if (const auto folder = path.parent_path(); !folder.empty()) {
    if (auto made = platform::fs::create_private_folders(folder); !made) return made;
  }
  platform::log::info(kLogTarget, "DB Init: Opening database at {}", path.string());
  if (auto own = refuse_links(path); !own) return own;
  if (auto known = refuse_newer_file_read_only(path); !known) return known;
  if (std::error_code ec; !std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
    place_new_database(path);
  }
  if (auto made = platform::fs::create_private_file(path); !made) return made;
  // Leased, so that the thread keeps it, with the schema it read, for its next command on the file.
  auto connection = lease_connection(path);
  if (!connection) return fwd(connection);
  auto migrated = run_migrations(*connection);
  // Without the read-only look first, a newer version's file is known by its migrations' refusal.
  if (!migrated) (void)refuse_if_newer(*connection, path);
  return migrated;
}

}  // namespace zantel_lib::infra::db
