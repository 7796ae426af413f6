// A standard connection lent for one piece of work (a command body, an MCP tool call) and kept by the
// calling thread for its next lease on the same path, with the statements it compiled and the schema it
// read. Each thread keeps at most one, closed when the thread ends. A lease and its connection stay on
// the thread that took them.
//
// A kept connection behaves as a fresh one would: it was opened by open_connection (flags, busy time-out,
// foreign keys); one given back inside a transaction, still running a statement, or after an engine
// failure on this thread during the lease is closed instead of kept (closing rolls back what was open);
// one whose path has since been given another file, or none, is closed and the path opened afresh; and
// one whose file has since been refused (see write_refusal) is closed when next asked for.
// Changes other connections make to the same file, schema included, reach it through the engine.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "infra/db/sqlite.h"

namespace zantel_lib::infra::db {

class ConnectionLease {
 public:
  ConnectionLease(ConnectionLease&& other) noexcept;
  ConnectionLease& operator=(ConnectionLease&&) = delete;
  ConnectionLease(const ConnectionLease&) = delete;
  ConnectionLease& operator=(const ConnectionLease&) = delete;
  // Gives the connection back to the thread, or closes it (see above).
  ~ConnectionLease();

  operator Connection&() { return *connection_; }
  Connection* operator->() { return &*connection_; }

 private:
  friend Result<ConnectionLease> lease_connection(const std::filesystem::path& path);
  ConnectionLease(std::filesystem::path path, Connection connection);

  std::filesystem::path path_;
  std::optional<Connection> connection_;  // empty once moved from
  std::uint64_t failures_before_;
};

// The thread's kept connection on `path` when it is still sound and still on that file, else a new
// standard connection (which creates a missing file, as open_connection does). Fails as open_connection.
Result<ConnectionLease> lease_connection(const std::filesystem::path& path);

// Closes the connection the calling thread keeps, if any, and frees its page cache: for a thread that is
// done with the file while it goes on with other connections of its own (kronbel after its import).
void close_kept_connection();

}  // namespace zantel_lib::infra::db
