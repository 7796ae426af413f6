#include "infra/db/db.h"

#include <sqlite3.h>

#include "platform/fs/private_files.h"
#include "platform/log/log.h"

namespace zantel_lib::infra::db {

namespace {
constexpr std::string_view kTarget = "zantel_lib::infra::db";
constexpr auto kBusyTimeout = std::chrono::milliseconds(5000);
constexpr int kStandardFlags = open_flags::read_write | open_flags::create | open_flags::uri |
                               open_flags::no_mutex | open_flags::extended_result_codes;
}  // namespace

Result<Connection> open_connection(const std::filesystem::path& path) {
  // Connections carry no mutex of their own, so the engine itself must be built thread-safe.
  if (sqlite3_threadsafe() == 0)
    return platform::fail("SQLite was compiled or configured for single-threaded use only");
  auto connection = Connection::open(path, kStandardFlags);
  if (!connection) return connection;
  if (auto set = connection->set_busy_timeout(kBusyTimeout); !set) return fwd(set);
  // Debian's engine leaves foreign-key enforcement off by default; the cascades depend on it.
  if (auto on = connection->execute("PRAGMA foreign_keys = ON"); !on) return fwd(on);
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
  if (auto made = platform::fs::create_private_file(path); !made) return made;
  platform::log::info(kTarget, "DB Init: Opening database at {}", path.string());
  auto connection = open_connection(path);
  if (!connection) return fwd(connection);
  return run_migrations(*connection);
}

}  // namespace zantel_lib::infra::db
