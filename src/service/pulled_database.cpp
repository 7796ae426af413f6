#include "service/pulled_database.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "infra/db/db.h"

namespace zantel_lib::service::webdav_service {

namespace {

namespace fs = std::filesystem;
using platform::Error;
using platform::Result;

constexpr std::string_view kSqliteHeader{"SQLite format 3\0", 16};

Result<void> fail_with(std::string_view message, Error cause) {
  return std::unexpected(std::move(cause).context(std::string(message)));
}

bool starts_with_sqlite_header(int fd) {
  char head[16] = {};
  return ::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) &&
         std::string_view(head, sizeof head) == kSqliteHeader;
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
  std::string pattern = (local_.parent_path() / ("." + local_.filename().string() + ".pull-XXXXXX")).string();
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);  // mode 0600
  if (fd_ < 0) return false;
  temporary_ = pattern;
  return true;
}

bool PulledDatabase::write(std::string_view piece) {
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
  if (fd_ < 0 || !starts_with_sqlite_header(fd_)) return platform::fail(std::string(kNotADatabase));
  auto copy = infra::db::open_connection(temporary_);
  if (!copy) return fail_with(kNotADatabase, copy.error());
  auto check =
      copy->query_rows("PRAGMA quick_check", {}, [](const infra::db::Row& row) { return row.get_text(0); });
  if (!check) return fail_with(kDamaged, check.error());
  if (*check != std::vector<std::string>{"ok"}) return platform::fail(std::string(kDamaged));
  auto has_migrations =
      copy->query_optional("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'migrations'", {},
                           [](const infra::db::Row& row) { return row.get_int64(0); });
  if (!has_migrations) return fail_with(kNotADatabase, has_migrations.error());
  if (!*has_migrations) return platform::fail(std::string(kNotADatabase));
  auto version = copy->query_one("SELECT COALESCE(MAX(version), 0) FROM migrations", {},
                                 [](const infra::db::Row& row) { return row.get_int64(0); });
  if (!version) return fail_with(kNotADatabase, version.error());
  if (*version > infra::db::latest_schema_version()) return platform::fail(std::string(kNewerSchema));
  if (auto migrated = infra::db::run_migrations(*copy); !migrated)
    return fail_with(kNotUpgraded, migrated.error());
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
    return source->copy_into(*target);
  }();
  if (copied) return {};
  if (!existed) fs::remove(local_, ec);  // no empty file left where there was none
  return fail_with(kWriteFailed, copied.error());
}

}  // namespace zantel_lib::service::webdav_service
