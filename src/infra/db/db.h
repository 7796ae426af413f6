// Opening the database file: the standard connection every component uses, and the preparation of a
// file at start (folder, open, migrations). No connection is kept between calls; each caller opens its own
// and uses it on its own thread.
#pragma once

#include <filesystem>
#include <string_view>

#include "infra/db/sqlite.h"

namespace zantel_lib::infra::db {

// The first 16 bytes of every SQLite database file that is not empty.
inline constexpr std::string_view kFileHeader{"SQLite format 3\0", 16};

// The standard connection: read-write, create, URI names, no per-connection mutex, extended result codes,
// a busy time-out of 5000 ms and foreign keys enforced.
Result<Connection> open_connection(const std::filesystem::path& path);

// A connection that only reads an existing file: no file is created, nothing is written.
Result<Connection> open_read_only(const std::filesystem::path& path);

// Creates the file's folder, opens the file, brings its schema up to date and closes it again. The error is
// the underlying one (operating system or engine), without words of its own.
Result<void> init_db(const std::filesystem::path& path);

// Brings the schema of the connection's file to the current version (the highest migration step).
Result<void> run_migrations(Connection& connection);

// The schema version run_migrations brings a file to.
int latest_schema_version();

// The version of the connection's file: its highest applied step, 0 before any (the migrations table
// must exist).
Result<int> schema_version(Connection& connection);

}  // namespace zantel_lib::infra::db
