/*
 * Takes in a SQLite database that arrives in pieces, vets it, and puts its content in place of the
 * local one. Pieces pass through write into a temporary file beside the local database, and
 * install then does the rest. It checks and migrates the temporary file, copies its rows into a
 * second file built by our own migrations, and reads those rows back through the export, MCP and
 * overview code. Only after that is the local database kept as a copy and overwritten. Refusals
 * and local write failures are recorded in separate members, and both temporary files go when the
 * object does.
 */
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
#include "infra/db/kept_copies.h"
#include "model/backup.h"
#include "platform/time/clock.h"
#include "platform/uuid/uuid.h"
#include "service/data_service.h"
#include "service/mcp/db/export.h"
#include "service/portfolio.h"

namespace zantel_lib::service::webdav_service {

namespace {

namespace fs = std::filesystem;
using infra::db::Connection;
using platform::Error;
using platform::Result;

// Puts `message` on the cause as context, so the caller sees which stage failed as well as the
// underlying error.
std::unexpected<Error> fail_with(std::string_view message, Error cause) {
  return std::unexpected(std::move(cause).context(std::string(message)));
}

// Reads only the first column of each row and keeps the query's order, on which
// first_missing_part's search relies.
Result<std::vector<std::string>> names(Connection& connection, std::string_view sql,
                                       std::initializer_list<infra::db::Param> params = {}) {
  return connection.query_rows(sql, params, [](const infra::db::Row& row) { return row.get_text(0); });
}

// The first table or column of the current schema that `copy` lacks, or none.
Result<std::optional<std::string>> first_missing_part(Connection& copy) {
  // The current schema is obtained by running the migrations on an empty in-memory database, so no
  // separate list of tables has to be kept in step with them.
  auto reference = infra::db::open_connection(":memory:");
  if (!reference) return fwd(reference);
  if (auto migrated = infra::db::run_migrations(*reference); !migrated) return fwd(migrated);
  // The ORDER BY is needed by the binary search below: SQLite's default text order is bytewise, as
  // is std::string's.
  constexpr std::string_view kTables =
      "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name";
  constexpr std::string_view kColumns = "SELECT name FROM pragma_table_info(?1)";
  auto wanted_tables = names(*reference, kTables);
  auto tables = names(copy, kTables);
  if (!wanted_tables) return fwd(wanted_tables);
  if (!tables) return fwd(tables);
  for (const auto& table : *wanted_tables) {
    // Only what our schema wants is looked for; extra tables or columns in `copy` pass unnoticed.
    if (!std::ranges::binary_search(*tables, table)) return "table " + table;
    auto wanted_columns = names(*reference, kColumns, {table});
    auto columns = names(copy, kColumns, {table});
    if (!wanted_columns) return fwd(wanted_columns);
    if (!columns) return fwd(columns);
    for (const auto& column : *wanted_columns) {
      // Columns come in declaration order, not sorted, hence the linear search.
      if (std::ranges::find(*columns, column) == columns->end()) return "column " + table + "." + column;
    }
  }
  return std::nullopt;
}

// An empty `assignment` asks for the mode, and " = DELETE" sets it; SQLite answers both forms with
// one row naming the mode now in force.
Result<std::string> journal_mode(Connection& connection, std::string_view assignment) {
  return connection.query_one(fmt::format("PRAGMA journal_mode{}", assignment), {},
                              [](const infra::db::Row& row) { return row.get_text(0); });
}

// Makes any name usable as an SQL identifier by doubling the quotes inside it: a"b becomes "a""b".
std::string quote_name(std::string_view identifier) {
  std::string out = "\"";
  for (char c : identifier) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// Each step shifts the value by one byte, so 0x10 0x00 gives 16 * 256 = 4096. The caller must make
// sure that `at + width` lies within `bytes`, and `width` may be at most 4.
std::uint32_t big_endian(std::string_view bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The database's size as its header states it: the page size at offset 16 (1 meaning 65536) times the
// page count at offset 28, which the engine trusts only while the change counter at offset 24 equals
// the one at offset 92. None for a header that states no size.
std::optional<std::uint64_t> stated_size(std::string_view header) {
  // 65536 does not fit in the two bytes, which is why the format writes it as 1.
  std::uint32_t page_size = big_endian(header, 16, 2);
  if (page_size == 1) page_size = 65536;
  // A power of two shares no bit with the number below it: 4096 & 4095 is 0, while 1000 & 999 is
  // 992 and is turned down.
  if (page_size < 512 || (page_size & (page_size - 1)) != 0) return std::nullopt;
  const std::uint32_t pages = big_endian(header, 28, 4);
  if (pages == 0 || big_endian(header, 24, 4) != big_endian(header, 92, 4)) return std::nullopt;
  // Widened before multiplying, since 65536 * 65536 would already overflow 32 bits.
  return std::uint64_t{page_size} * pages;
}

// stated_size reads up to byte 95, so it may only be called once this many bytes are there.
constexpr std::size_t kHeaderSize = 100;
constexpr std::string_view kKeptReason = "before-pull";

// Removes the file's code (triggers and views) before anything runs a statement over its tables.
Result<void> drop_code(Connection& copy) {
  // The list is gathered in full before the first DROP, so no query is still reading the schema
  // while it changes.
  auto code = copy.query_rows("SELECT type, name FROM sqlite_schema WHERE type IN ('trigger', 'view')", {},
                              [](const infra::db::Row& row) -> Result<std::pair<std::string, std::string>> {
                                auto type = row.get_text(0);
                                auto name = row.get_text(1);
                                if (!type) return fwd(type);
                                if (!name) return fwd(name);
                                return std::pair(std::move(*type), std::move(*name));
                              });
  if (!code) return fwd(code);
  for (const auto& [type, name] : *code) {
    // IF EXISTS matters because dropping a view also drops the triggers on it, which may come
    // later in the list.
    if (auto dropped = copy.execute(
            fmt::format("DROP {} IF EXISTS {}", type == "view" ? "VIEW" : "TRIGGER", quote_name(name)));
        !dropped)
      return fwd(dropped);
  }
  return {};
}

// The rows of every table of `built`'s schema but the migrations, from the same table of the attached
// `pulled`, in one transaction; the values take the column types of ours.
Result<void> copy_rows(Connection& built) {
  // The names come from our own schema, so tables found only in `pulled` are left behind.
  // `migrations` is skipped because building this file has already filled it.
  auto tables = names(built,
                      "SELECT name FROM main.sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                      "AND name != 'migrations' ORDER BY name");
  if (!tables) return fwd(tables);
  // An error below returns with the transaction still open; build_from_rows then gives up the
  // connection, and nothing is committed.
  if (auto begun = built.execute("BEGIN"); !begun) return fwd(begun);
  for (const auto& table : *tables) {
    auto columns = names(built, "SELECT name FROM pragma_table_info(?1, 'main')", {table});
    if (!columns) return fwd(columns);
    std::string list;
    // Naming the columns on both sides pairs them by name, so their order in the pulled table does
    // not matter.
    for (const auto& column : *columns) list += (list.empty() ? "" : ", ") + quote_name(column);
    const std::string name = quote_name(table);
    // Clears whatever rows the migrations themselves inserted, which would otherwise mix or
    // collide with the pulled ones.
    if (auto emptied = built.execute(fmt::format("DELETE FROM main.{}", name)); !emptied) return fwd(emptied);
    if (auto copied =
            built.execute(fmt::format("INSERT INTO main.{0} ({1}) SELECT {1} FROM pulled.{0}", name, list));
        !copied)
      return fwd(copied);
  }
  if (auto committed = built.execute("COMMIT"); !committed) return fwd(committed);
  return {};
}

// The first id that is no UUID, as "<table>.<column> '<text>'", or none. The page's readers take such an
// id for the nil one, so two records would share it and none could be edited or deleted.
Result<std::optional<std::string>> first_foreign_id(Connection& built) {
  constexpr std::pair<std::string_view, std::string_view> kIds[] = {{"institutions", "id"},
                                                                    {"asset_categories", "id"},
                                                                    {"asset_categories", "institution_id"},
                                                                    {"assets", "id"},
                                                                    {"assets", "category_id"},
                                                                    {"asset_snapshots", "id"},
                                                                    {"asset_snapshots", "asset_id"},
                                                                    {"life_events", "id"}};
  for (const auto& [table, column] : kIds) {
    // The cast gives text even for an id stored as a number or blob, so such an id is tested and
    // can be quoted in the message.
    auto texts = names(built, fmt::format("SELECT CAST({} AS TEXT) FROM {}", column, table));
    if (!texts) return fwd(texts);
    for (const auto& text : *texts) {
      if (!platform::uuid::Uuid::parse(text)) return fmt::format("{}.{} '{}'", table, column, text);
    }
  }
  return std::nullopt;
}

}  // namespace

// The removals use an error code because a destructor must not throw. An empty path means that
// file was never made.
PulledDatabase::~PulledDatabase() {
  if (fd_ >= 0) ::close(fd_);
  std::error_code ignored;
  for (const fs::path& file : {temporary_, rebuilt_}) {
    if (file.empty()) continue;
    // SQLite may leave a journal, WAL or shared-memory file beside each database, so those names
    // are tried too.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(file.string() + suffix, ignored);
  }
}

bool PulledDatabase::open_temporary(fs::path& temporary, int& fd) const {
  std::error_code ec;
  if (const auto folder = local_.parent_path(); !folder.empty()) fs::create_directories(folder, ec);
  // The file is made in the local database's own folder. mkostemp replaces the six X's in
  // `pattern` itself, so afterwards it holds the real name.
  std::string pattern = (local_.parent_path() / (pull_file_prefix(local_) + "XXXXXX")).string();
  fd = ::mkostemp(pattern.data(), O_CLOEXEC);  // mode 0600
  // `temporary` is set only on success, so the destructor never goes after a name that was not
  // created. A folder that could not be created also shows up here.
  if (fd < 0) return false;
  temporary = pattern;
  return true;
}

// Holds back the first 100 bytes until the header can be judged, then passes everything on. With
// pieces of 60 and 60 bytes, the first is only stored; the second completes the header with 40,
// the 100 are appended, then the other 20. False means stop, with either refusal_ or
// local_failure_ telling why.
bool PulledDatabase::write(std::string_view piece) {
  constexpr auto kMagic = infra::db::kFileHeader;
  if (head_.size() < kHeaderSize) {
    const auto taken = std::min(kHeaderSize - head_.size(), piece.size());
    head_.append(piece.substr(0, taken));
    piece.remove_prefix(taken);
    // Compares as many bytes as have come, so a wrong file is refused at its first differing byte,
    // even when pieces are tiny.
    const auto told = std::min(head_.size(), kMagic.size());
    if (head_.substr(0, told) != kMagic.substr(0, told)) {
      refusal_ = kNotADatabase;
      return false;
    }
    if (head_.size() < kHeaderSize) return true;
    const auto size = stated_size(head_);
    if (!size) {
      refusal_ = kDamaged;
      return false;
    }
    stated_size_ = *size;
    // The stated size must be set before this call, because append measures against it.
    if (!append(head_)) return false;
  }
  return append(piece);
}

bool PulledDatabase::append(std::string_view piece) {
  // Subtracting avoids an overflowing sum, and cannot wrap because this test keeps received_
  // within stated_size_. With 4096 stated and 4000 received, 96 more bytes pass and 97 are
  // refused.
  if (piece.size() > stated_size_ - received_) {
    refusal_ = kDamaged;  // longer than the database it claims to be
    return false;
  }
  // The file is created at the first append, so a download refused for its header leaves nothing
  // on disk.
  if (fd_ < 0 && !open_temporary(temporary_, fd_)) {
    local_failure_ = true;
    return false;
  }
  while (!piece.empty()) {
    const ssize_t written = ::write(fd_, piece.data(), piece.size());
    // A signal may interrupt the call before anything is written; it is simply tried again. A
    // short write goes round the loop with the rest.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      local_failure_ = true;
      return false;
    }
    received_ += static_cast<std::uint64_t>(written);
    piece.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Works on the temporary file in place, from the cheapest proof to the dearest: damage, whose
// database it is, its version, then migration. Its connection closes on return, before
// build_from_rows attaches the same file.
Result<void> PulledDatabase::check_and_migrate() {
  if (fd_ < 0) return platform::fail(std::string(kNotADatabase));  // shorter than the header
  auto copy = infra::db::open_connection(temporary_);
  if (!copy) return fail_with(kNotADatabase, copy.error());
  auto check = names(*copy, "PRAGMA quick_check");
  if (!check) return fail_with(kDamaged, check.error());
  // quick_check answers a sound database with the single row "ok"; otherwise its rows describe the
  // problems.
  if (*check != std::vector<std::string>{"ok"}) return platform::fail(std::string(kDamaged));
  auto has_migrations =
      copy->query_optional("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'migrations'", {},
                           [](const infra::db::Row& row) { return row.get_int64(0); });
  if (!has_migrations) return fail_with(kNotADatabase, has_migrations.error());
  // Must come before run_migrations, which would otherwise start on a sound database that belongs
  // to another program.
  if (!*has_migrations) return platform::fail(std::string(kNotADatabase));
  auto version = infra::db::schema_version(*copy);
  if (!version) return fail_with(kNotADatabase, version.error());
  // Migrations only lead up to the latest version known here, so a newer file cannot be brought to
  // our schema.
  if (*version > infra::db::latest_schema_version()) return platform::fail(std::string(kNewerSchema));
  if (auto dropped = drop_code(*copy); !dropped) return fail_with(kNotUpgraded, dropped.error());
  if (auto migrated = infra::db::run_migrations(*copy); !migrated)
    return fail_with(kNotUpgraded, migrated.error());

  // A migrations table claiming the current version proves nothing about the tables beside it.
  auto missing = first_missing_part(*copy);
  if (!missing) return fail_with(kIncomplete, missing.error());
  if (*missing) return fail_with(kIncomplete, Error("no " + **missing));
  return {};
}

Result<void> PulledDatabase::build_from_rows() {
  int fd = -1;
  // The descriptor serves only to claim a unique name. SQLite takes the empty file as a new
  // database, which the migrations then fill.
  if (!open_temporary(rebuilt_, fd)) return fail_with(kWriteFailed, Error(std::strerror(errno)));
  ::close(fd);
  auto built = infra::db::open_connection(rebuilt_);
  if (!built) return fail_with(kWriteFailed, built.error());
  if (auto migrated = infra::db::run_migrations(*built); !migrated)
    return fail_with(kWriteFailed, migrated.error());
  // The rows come as the file holds them; whether they make sense is for the readers below to say.
  if (auto off = built->execute("PRAGMA foreign_keys = OFF"); !off)
    return fail_with(kWriteFailed, off.error());
  // Tables are filled in name order, so asset_categories comes before the institutions it refers
  // to; enforced keys could reject that.
  if (auto attached = built->execute("ATTACH DATABASE ?1 AS pulled", {temporary_.string()}); !attached)
    return fail_with(kWriteFailed, attached.error());
  if (auto copied = copy_rows(*built); !copied) return fail_with(kUnreadable, copied.error());
  if (auto detached = built->execute("DETACH DATABASE pulled"); !detached)
    return fail_with(kWriteFailed, detached.error());
  if (auto on = built->execute("PRAGMA foreign_keys = ON"); !on) return fail_with(kWriteFailed, on.error());

  // Every row must read as the export, the MCP layer and the overview read it.
  auto foreign = first_foreign_id(*built);
  if (!foreign) return fail_with(kUnreadable, foreign.error());
  if (*foreign) return fail_with(kUnreadable, Error("not a UUID: " + **foreign));
  // The results of these three readers are thrown away; only whether they succeed counts. This one
  // opens the file by its path, so it sees the rows only because they are committed.
  if (auto exported = data_service::build_backup(rebuilt_); !exported)
    return fail_with(kUnreadable, exported.error());
  if (auto listed = mcp::db::export_all_data(*built); !listed) return fail_with(kUnreadable, listed.error());
  if (auto overview = portfolio::compute_portfolio_overview(*built, portfolio::kDefaultStaleDays); !overview)
    return fail_with(kUnreadable, overview.error());
  return {};
}

// The content goes in through a connection on local_ rather than by renaming rebuilt_ over it.
// install calls this last, once build_from_rows has closed its own connection.
Result<void> PulledDatabase::copy_over_local() {
  auto source = infra::db::open_read_only(rebuilt_);
  if (!source) return fwd(source);
  auto target = infra::db::open_connection(local_);
  if (!target) return fwd(target);
  // A file an earlier pull left in WAL mode takes no other page size: back to ours first.
  auto mode = journal_mode(*target, "");
  // Opening local_ creates it when absent, which is why install notes beforehand whether it
  // existed.
  if (!mode) return fwd(mode);
  if (*mode == "wal") {
    if (auto reset = journal_mode(*target, " = DELETE"); !reset) return fwd(reset);
  }
  return source->copy_into(*target);
}

// Gives the path of the kept copy, or none if keep_copy made none. Until the copying step, each
// failure returns with the local database unchanged.
Result<std::optional<fs::path>> PulledDatabase::install() {
  if (fd_ >= 0 && ::fsync(fd_) != 0) return fail_with(kWriteFailed, Error(std::strerror(errno)));
  if (auto checked = check_and_migrate(); !checked) return fwd(checked);
  if (auto built = build_from_rows(); !built) return fwd(built);

  // Taken only once the pulled rows have passed, so a refused file leaves no copy behind, and
  // before the overwrite, so that failing to keep one stops the pull.
  auto kept = infra::db::keep_copy(local_, kKeptReason, platform::time::now_utc());
  if (!kept) return fail_with(kNotKept, kept.error());
  std::error_code ec;
  const bool existed = fs::exists(local_, ec);
  auto copied = copy_over_local();
  if (copied) return *kept;
  if (!existed) fs::remove(local_, ec);  // no empty file left where there was none
  return fail_with(kWriteFailed, copied.error());
}

}  // namespace zantel_lib::service::webdav_service
