#include "infra/db/connection_lease.h"

#include <string_view>
#include <utility>

#include "infra/db/db.h"

namespace zantel_lib::infra::db {

namespace {

// The engine's default cache of 2 MiB no longer holds a portfolio of a few thousand assets, which a kept
// connection then reads again from the file at every call. Pages are taken only as they are read; a
// connection that reads a file once (an export, kronbel's runs) keeps the default, whose memory the
// engine reuses instead of taking fresh memory for every page.
constexpr std::string_view kKeptPageCache = "PRAGMA cache_size = -16384";  // KiB: 16 MiB

struct KeptConnection {
  std::filesystem::path path;
  Connection connection;
};

// One per thread: a thread runs one piece of work at a time, so one connection serves it. Leasing
// another path leaves it in place until a lease is given back, which takes its slot.
thread_local std::optional<KeptConnection> kept;

// The kept connection when it is on `path`, that path still names the file it has open, and the file has
// not been refused since; any other kept on `path` is closed here. The kept connection holds the file
// open, so its inode cannot be reused by a file made at the path since.
std::optional<Connection> take_kept(const std::filesystem::path& path) {
  if (!kept || kept->path != path) return std::nullopt;
  KeptConnection taken = std::move(*kept);
  kept.reset();
  if (write_refusal(path) || taken.connection.file_has_moved()) return std::nullopt;
  return std::move(taken.connection);
}

}  // namespace

ConnectionLease::ConnectionLease(std::filesystem::path path, Connection connection)
    : path_(std::move(path)),
      connection_(std::move(connection)),
      failures_before_(engine_failures_on_this_thread()) {}

ConnectionLease::ConnectionLease(ConnectionLease&& other) noexcept
    : path_(std::move(other.path_)),
      connection_(std::exchange(other.connection_, std::nullopt)),
      failures_before_(other.failures_before_) {}

ConnectionLease::~ConnectionLease() {
  if (!connection_) return;
  // Anything open would reach the next piece of work; a failure may have left state the engine did not
  // undo. Such a connection closes here, which rolls back what was open.
  if (!connection_->is_idle() || engine_failures_on_this_thread() != failures_before_) return;
  kept.emplace(KeptConnection{std::move(path_), std::move(*connection_)});
}

Result<ConnectionLease> lease_connection(const std::filesystem::path& path) {
  if (auto reused = take_kept(path)) return ConnectionLease(path, std::move(*reused));
  // A refused file, its kept connection closed, is refused here as to any fresh connection.
  auto opened = open_connection(path);
  if (!opened) return fwd(opened);
  // A file the engine cannot read keeps the default and fails at its first statement.
  (void)opened->execute(kKeptPageCache);
  return ConnectionLease(path, std::move(*opened));
}

void close_kept_connection() {
  kept.reset();
}

}  // namespace zantel_lib::infra::db
