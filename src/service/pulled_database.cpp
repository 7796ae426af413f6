#include "service/pulled_database.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "infra/db/db.h"
#include "model/backup.h"
#include "service/data_service.h"

namespace zantel_lib::service::webdav_service {

namespace {

namespace fs = std::filesystem;
using infra::db::Connection;
using platform::Error;
using platform::Result;

Result<void> fail_with(std::string_view message, Error cause) {
  return std::unexpected(std::move(cause).context(std::string(message)));
}

Result<std::vector<std::string>> names(Connection& connection, std::string_view sql,
                                       std::initializer_list<infra::db::Param> params = {}) {
  return connection.query_rows(sql, params, [](const infra::db::Row& row) { return row.get_text(0); });
}

// The first table or column of the current schema that `copy` lacks, or none.
Result<std::optional<std::string>> first_missing_part(Connection& copy) {
  auto reference = infra::db::open_connection(":memory:");
  if (!reference) return fwd(reference);
  if (auto migrated = infra::db::run_migrations(*reference); !migrated) return fwd(migrated);
  constexpr std::string_view kTables =
      "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name";
  constexpr std::string_view kColumns = "SELECT name FROM pragma_table_info(?1)";
  auto wanted_tables = names(*reference, kTables);
  auto tables = names(copy, kTables);
  if (!wanted_tables) return fwd(wanted_tables);
  if (!tables) return fwd(tables);
  for (const auto& table : *wanted_tables) {
    if (!std::ranges::binary_search(*tables, table)) return "table " + table;
    auto wanted_columns = names(*reference, kColumns, {table});
    auto columns = names(copy, kColumns, {table});
    if (!wanted_columns) return fwd(wanted_columns);
    if (!columns) return fwd(columns);
    for (const auto& column : *wanted_columns) {
      if (std::ranges::find(*columns, column) == columns->end()) return "column " + table + "." + column;
    }
  }
  return std::nullopt;
}

Result<std::string> journal_mode(Connection& connection, std::string_view assignment) {
  return connection.query_one(fmt::format("PRAGMA journal_mode{}", assignment), {},
                              [](const infra::db::Row& row) { return row.get_text(0); });
}

}  // namespace

PulledDatabase::~PulledDatabase() {
  if (fd_ >= 0) ::close(fd_);
  if (temporary_.empty()) return;
  std::error_code ignored;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"})
    fs::remove(temporary_.string() + suffix, ignored);
}

bool PulledDatabase::open_temporary() {
  std::error_code ec;
  if (const auto folder = local_.parent_path(); !folder.empty()) fs::create_directories(folder, ec);
  std::string pattern = (local_.parent_path() / (pull_file_prefix(local_) + "XXXXXX")).string();
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);  // mode 0600
  if (fd_ < 0) return false;
  temporary_ = pattern;
  return true;
}

bool PulledDatabase::write(std::string_view piece) {
  constexpr auto kHeader = infra::db::kFileHeader;
  if (head_.size() < kHeader.size()) {
    const auto taken = std::min(kHeader.size() - head_.size(), piece.size());
    head_.append(piece.substr(0, taken));
    piece.remove_prefix(taken);
    if (head_.size() < kHeader.size()) return true;
    if (head_ != kHeader) {
      refused_ = true;
      return false;
    }
    if (!append(head_)) return false;
  }
  return append(piece);
}

bool PulledDatabase::append(std::string_view piece) {
  if (fd_ < 0 && !open_temporary()) {
    local_failure_ = true;
    return false;
  }
  while (!piece.empty()) {
    const ssize_t written = ::write(fd_, piece.data(), piece.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      local_failure_ = true;
      return false;
    }
    piece.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

Result<void> PulledDatabase::check_and_migrate() {
  if (fd_ < 0) return platform::fail(std::string(kNotADatabase));  // shorter than the header
  auto copy = infra::db::open_connection(temporary_);
  if (!copy) return fail_with(kNotADatabase, copy.error());
  auto check = names(*copy, "PRAGMA quick_check");
  if (!check) return fail_with(kDamaged, check.error());
  if (*check != std::vector<std::string>{"ok"}) return platform::fail(std::string(kDamaged));
  auto has_migrations =
      copy->query_optional("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'migrations'", {},
                           [](const infra::db::Row& row) { return row.get_int64(0); });
  if (!has_migrations) return fail_with(kNotADatabase, has_migrations.error());
  if (!*has_migrations) return platform::fail(std::string(kNotADatabase));
  auto version = infra::db::schema_version(*copy);
  if (!version) return fail_with(kNotADatabase, version.error());
  if (*version > infra::db::latest_schema_version()) return platform::fail(std::string(kNewerSchema));
  if (auto migrated = infra::db::run_migrations(*copy); !migrated)
    return fail_with(kNotUpgraded, migrated.error());

  // A migrations table claiming the current version proves nothing about the tables beside it.
  auto missing = first_missing_part(*copy);
  if (!missing) return fail_with(kIncomplete, missing.error());
  if (*missing) return fail_with(kIncomplete, Error("no " + **missing));
  if (auto exported = data_service::build_backup(temporary_); !exported)
    return fail_with(kUnreadable, exported.error());

  // The copy below takes the journal mode along in the file's header: ours is the rollback journal.
  auto mode = journal_mode(*copy, " = DELETE");
  if (!mode) return fail_with(kWriteFailed, mode.error());
  if (*mode != "delete") return fail_with(kWriteFailed, Error("journal mode stays " + *mode));
  return {};
}

Result<void> PulledDatabase::install() {
  if (fd_ >= 0 && ::fsync(fd_) != 0) return fail_with(kWriteFailed, Error(std::strerror(errno)));
  if (auto checked = check_and_migrate(); !checked) return checked;

  auto source = infra::db::open_read_only(temporary_);
  if (!source) return fail_with(kWriteFailed, source.error());
  std::error_code ec;
  const bool existed = fs::exists(local_, ec);
  Result<void> copied = [&]() -> Result<void> {
    auto target = infra::db::open_connection(local_);
    if (!target) return fwd(target);
    // A file an earlier pull left in WAL mode takes no other page size: back to ours first.
    auto mode = journal_mode(*target, "");
    if (!mode) return fwd(mode);
    if (*mode == "wal") {
      if (auto reset = journal_mode(*target, " = DELETE"); !reset) return fwd(reset);
    }
    return source->copy_into(*target);
  }();
  if (copied) return {};
  if (!existed) fs::remove(local_, ec);  // no empty file left where there was none
  return fail_with(kWriteFailed, copied.error());
}

}  // namespace zantel_lib::service::webdav_service
