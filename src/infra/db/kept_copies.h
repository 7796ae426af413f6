// Copies of the database file kept in its folder before an operation replaces or rewrites what it holds,
// so that the records are never lost for good: restoring one is copying it over the database file while
// zantel is closed. Each kind of operation (a reason, such as "before-pull") keeps its last few copies.
// Any thread; the copy is one read transaction of the database, so writers elsewhere never tear it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/error/error.h"
#include "platform/time/timestamp.h"

namespace zantel_lib::infra::db {

// How many copies of one reason stay; the oldest beyond them are removed.
inline constexpr std::size_t kKeptCopiesPerReason = 5;

// "<file name>.<reason>-YYYYMMDD-HHMMSS-mmm" in UTC, for example zantel.db.before-pull-20261217-014500-123.
std::string kept_copy_name(const std::filesystem::path& db_path, std::string_view reason,
                           platform::time::Timestamp taken);

// Copies the database at `db_path` beside it under kept_copy_name (a later millisecond when that name is
// taken), mode 0600, synced to disk before it gets its name; then removes the oldest copies of the same
// reason beyond kKeptCopiesPerReason. None when there is no file at `db_path`. Fails with the engine's
// or the system's reason (a file that is no database cannot be copied); nothing is removed then.
platform::Result<std::optional<std::filesystem::path>> keep_copy(const std::filesystem::path& db_path,
                                                                 std::string_view reason,
                                                                 platform::time::Timestamp now);

// What the unfinished copies of keep_copy begin with (".zantel.db.keep-"), for removing those an
// interrupted run left behind.
std::string kept_copy_temporary_prefix(const std::filesystem::path& db_path);

}  // namespace zantel_lib::infra::db
