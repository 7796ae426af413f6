// Opening the database file: the standard connection every component uses, and the preparation of a
// file at start (folder, open, migrations). No connection is kept between calls; each caller opens its own
// and uses it on its own thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "infra/db/sqlite.h"

namespace zantel_lib::infra::db {

// The first 16 bytes of every SQLite database file that is not empty.
inline constexpr std::string_view kFileHeader{"SQLite format 3\0", 16};
// The length of the header that describes the whole file.
inline constexpr std::size_t kFileHeaderSize = 100;

// Whether a file's first bytes (kFileHeaderSize of them, or all of a shorter file) are a header the engine
// opens, by the engine's own test: the 16 bytes above, a page size that is a power of two from 512 to
// 65536, a format it reads and the fixed payload fractions. A file of kFileHeader and then zeros is not.
bool is_database_header(std::string_view first_bytes);

// The standard connection: read-write, create, URI names, no per-connection mutex, extended result codes,
// a busy time-out of 5000 ms and foreign keys enforced.
Result<Connection> open_connection(const std::filesystem::path& path);

// A connection that only reads an existing file: no file is created, nothing is written.
Result<Connection> open_read_only(const std::filesystem::path& path);

// Creates the file's folder, opens the file, brings its schema up to date and closes it again. The error is
// the underlying one (operating system or engine), without words of its own, or the refusal of a file of
// a newer version: that file is read without writing anything, and every later open_connection of it in
// this process fails with the same refusal.
Result<void> init_db(const std::filesystem::path& path);

// Why open_connection refuses `path` in this process, when it does (init_db met a newer version's file).
std::optional<std::string> write_refusal(const std::filesystem::path& path);

// Brings the schema of the connection's file to the current version (the highest migration step); a
// file of a newer version is refused before anything is written.
Result<void> run_migrations(Connection& connection);

// What the refusal of a file whose schema is newer than latest_schema_version() says after naming the
// file ("Downloaded database comes from a newer version of zantel").
inline constexpr std::string_view kFromNewerVersion = "comes from a newer version of zantel";

// The schema version run_migrations brings a file to.
int latest_schema_version();

// The version of the connection's file: its highest applied step, 0 before any and while it has no
// migrations table. Reads only.
Result<int> schema_version(Connection& connection);

// Refuses a file at `version` when that is above latest_schema_version(): "This database comes from a
// newer version of zantel (...)".
Result<void> refuse_newer_schema(int version);

}  // namespace zantel_lib::infra::db
