#include "infra/db/connection_lease.h"

#include <utility>

#include "infra/db/db.h"

namespace zantel_lib::infra::db {

namespace {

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
  return ConnectionLease(path, std::move(*opened));
}

void close_kept_connection() {
  kept.reset();
}

}  // namespace zantel_lib::infra::db
