/*
 * Wraps SQLite connections, prepared statements and result rows, turning engine result codes into
 * Result values that carry an Error. A Connection looks in its StatementCache before compiling
 * SQL, and hands out a Statement that either borrows a cached slot or owns its handle outright.
 * Binding and stepping go through that Statement, and a Row reads the columns of its current row.
 * The cache is shared between the connection and the statements on loan, so it outlives a
 * connection closed before they are released. Failures that go through engine_error also raise a
 * per-thread counter.
 */
#include "infra/db/sqlite.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <cassert>
#include <functional>
#include <limits>
#include <unordered_map>

#include "platform/text/text_map.h"
#include "platform/text/utf8.h"

namespace zantel_lib::infra::db {

// The flags reach sqlite3_open_v2 unchanged, so each constant must equal the engine's own; a
// mismatch stops the build here.
static_assert(open_flags::read_only == SQLITE_OPEN_READONLY);
static_assert(open_flags::read_write == SQLITE_OPEN_READWRITE);
static_assert(open_flags::create == SQLITE_OPEN_CREATE);
static_assert(open_flags::uri == SQLITE_OPEN_URI);
static_assert(open_flags::no_mutex == SQLITE_OPEN_NOMUTEX);
static_assert(open_flags::extended_result_codes == SQLITE_OPEN_EXRESCODE);

namespace {

// Raised in engine_error and never reset, so a caller learns something from it by comparing two
// readings on the same thread. Errors made without the engine, such as a wrong column type or a
// nul byte in a path, leave it alone.
thread_local std::uint64_t failures_on_this_thread = 0;

// The error of a failed call on `db`: the engine's message for it, or the code's description when
// there is no handle to ask.
Error engine_error(sqlite3* db, int code) {
  ++failures_on_this_thread;
  if (db == nullptr) return Error(fmt::format("Error code {}: {}", code, sqlite3_errstr(code)));
  return Error(sqlite3_errmsg(db));
}

// The unexpected value converts to a Result of whatever type the caller returns, so one helper
// serves them all. Call it before any other call on the handle, because sqlite3_errmsg describes
// the most recent one.
std::unexpected<Error> fail_with(sqlite3* db, int code) {
  return std::unexpected(engine_error(db, code));
}

}  // namespace

std::string_view type_name(ValueType type) {
  switch (type) {
    case ValueType::Null:
      return "Null";
    case ValueType::Integer:
      return "Integer";
    case ValueType::Real:
      return "Real";
    case ValueType::Text:
      return "Text";
    case ValueType::Blob:
      return "Blob";
  }
  // Reached only by a value outside the enumerators. The switch has no default, so compilers that
  // check enum switches can point out a newly added enumerator.
  return "Null";
}

Error invalid_column_type(ValueType type, int index, std::string_view name) {
  return Error(fmt::format("Invalid column type {} at index: {}, name: {}", type_name(type), index, name));
}

Error conversion_error(ValueType type, int index, std::string_view detail) {
  return Error(fmt::format("Conversion error from type {} at index: {}, {}", type_name(type), index, detail));
}

Error invalid_query() {
  return Error("Query is not read-only");
}

// Row

namespace {

// A column is fetched once per read and read through the value calls, which skip the per-call
// bookkeeping of the column calls (statement lock, error state) that a row of many columns pays often.
// The connection belongs to one thread, so the value's lack of a lock of its own does not matter.
sqlite3_value* cell(sqlite3_stmt* stmt, int index) {
  return sqlite3_column_value(stmt, index);
}

ValueType type_of(sqlite3_value* value) {
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
      return ValueType::Integer;
    case SQLITE_FLOAT:
      return ValueType::Real;
    case SQLITE_TEXT:
      return ValueType::Text;
    case SQLITE_BLOB:
      return ValueType::Blob;
    default:
      return ValueType::Null;
  }
}

std::string_view column_name(sqlite3_stmt* stmt, int index) {
  const char* name = sqlite3_column_name(stmt, index);
  return name == nullptr ? std::string_view() : std::string_view(name);
}

// Gives the raw bytes of a TEXT value without checking their encoding; any other storage class,
// NULL included, gives nullopt and is not converted.
std::optional<std::string_view> bytes_of(sqlite3_value* value) {
  if (sqlite3_value_type(value) != SQLITE_TEXT) return std::nullopt;
  const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(value));
  // The length is asked for after the text: sqlite3_value_text may convert the value to UTF-8, and
  // sqlite3_value_bytes then counts the converted form. Taking it explicitly also keeps nul bytes
  // inside the text.
  return std::string_view(data == nullptr ? "" : data, static_cast<std::size_t>(sqlite3_value_bytes(value)));
}

// Adds the UTF-8 check to bytes_of. Pure ASCII is valid UTF-8 already, so the common case returns
// before the full validation; otherwise the error names the offset of the first bad sequence.
Result<std::string_view> text_of(sqlite3_stmt* stmt, sqlite3_value* value, int index) {
  const auto text = bytes_of(value);
  if (!text) return std::unexpected(invalid_column_type(type_of(value), index, column_name(stmt, index)));
  if (platform::text::is_ascii(*text)) return *text;
  if (auto bad = platform::text::first_invalid_utf8(*text)) {
    return std::unexpected(
        conversion_error(ValueType::Text, index, fmt::format("invalid utf-8 sequence from index {}", *bad)));
  }
  return *text;
}

// Accepts REAL and INTEGER and refuses the rest, so the text '1.5' is an error, not 1.5. An
// integer beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
Result<double> double_of(sqlite3_stmt* stmt, sqlite3_value* value, int index) {
  const ValueType t = type_of(value);
  if (t == ValueType::Real) return sqlite3_value_double(value);
  if (t == ValueType::Integer) return static_cast<double>(sqlite3_value_int64(value));
  return std::unexpected(invalid_column_type(t, index, column_name(stmt, index)));
}

}  // namespace

int Row::column_count() const {
  return sqlite3_column_count(stmt_);
}

ValueType Row::type(int index) const {
  return type_of(cell(stmt_, index));
}

std::string_view Row::name(int index) const {
  return column_name(stmt_, index);
}

// Copies the text, so the result survives the next step, unlike that of get_text_view.
Result<std::string> Row::get_text(int index) const {
  auto text = get_text_view(index);
  if (!text) return fwd(text);
  return std::string(*text);
}

// The view points into memory of the engine and holds only until the statement is stepped, reset
// or released.
Result<std::string_view> Row::get_text_view(int index) const {
  return text_of(stmt_, cell(stmt_, index), index);
}

// Strict: an INTEGER 3 gives nullopt here, while as_real gives 3.0.
std::optional<double> Row::real_value(int index) const {
  sqlite3_value* value = cell(stmt_, index);
  if (sqlite3_value_type(value) != SQLITE_FLOAT) return std::nullopt;
  return sqlite3_value_double(value);
}

// Lenient: whatever is not NULL goes through SQLite's own conversion, so the text '12abc' gives
// 12.0 and 'abc' gives 0.0. Use get_double where a wrong type must be an error.
std::optional<double> Row::as_real(int index) const {
  sqlite3_value* value = cell(stmt_, index);
  if (sqlite3_value_type(value) == SQLITE_NULL) return std::nullopt;
  return sqlite3_value_double(value);
}

std::optional<std::string_view> Row::text_bytes(int index) const {
  return bytes_of(cell(stmt_, index));
}

Result<std::optional<std::string>> Row::get_optional_text(int index) const {
  auto text = get_optional_text_view(index);
  if (!text) return fwd(text);
  if (!*text) return std::optional<std::string>();
  return std::optional<std::string>(std::in_place, **text);
}

// Has three outcomes: NULL is a success holding an empty optional, valid text is a success holding
// the view, and another type or bad UTF-8 is an error.
Result<std::optional<std::string_view>> Row::get_optional_text_view(int index) const {
  sqlite3_value* value = cell(stmt_, index);
  if (type_of(value) == ValueType::Null) return std::optional<std::string_view>();
  auto text = text_of(stmt_, value, index);
  if (!text) return fwd(text);
  return std::optional<std::string_view>(*text);
}

Result<std::int64_t> Row::get_int64(int index) const {
  sqlite3_value* value = cell(stmt_, index);
  const ValueType t = type_of(value);
  if (t != ValueType::Integer) return std::unexpected(invalid_column_type(t, index, name(index)));
  return static_cast<std::int64_t>(sqlite3_value_int64(value));
}

// Reads the full 64 bits first, so a value that does not fit is reported instead of cut:
// 2147483647 passes, 2147483648 is an error.
Result<std::int32_t> Row::get_int32(int index) const {
  auto value = get_int64(index);
  if (!value) return fwd(value);
  if (*value < std::numeric_limits<std::int32_t>::min() ||
      *value > std::numeric_limits<std::int32_t>::max()) {
    return platform::fail(fmt::format("Integer {} out of range at index {}", *value, index));
  }
  return static_cast<std::int32_t>(*value);
}

Result<double> Row::get_double(int index) const {
  return double_of(stmt_, cell(stmt_, index), index);
}

Result<std::optional<double>> Row::get_optional_double(int index) const {
  sqlite3_value* value = cell(stmt_, index);
  if (type_of(value) == ValueType::Null) return std::optional<double>();
  auto number = double_of(stmt_, value, index);
  if (!number) return fwd(number);
  return std::optional<double>(*number);
}

// Only INTEGER columns qualify; 0 is false and any other integer, 2 or -1 included, is true. NULL
// is an error, passed on from get_int64.
Result<bool> Row::get_bool(int index) const {
  auto value = get_int64(index);
  if (!value) return fwd(value);
  return *value != 0;
}

// The statement cache

struct CachedStatement {
  sqlite3_stmt* stmt = nullptr;
  bool on_loan = false;
  // The cache's clock at the last loan; the smallest value among idle entries marks the next to
  // evict.
  std::uint64_t last_use = 0;
};

// The statements of one connection by SQL text. An entry on loan is never evicted, so a Statement's
// slot pointer stays valid (unordered_map nodes do not move); after close() a returning statement is
// finalised instead of kept.
class StatementCache {
 public:
  // Enough for every fixed text of the product; the filtered queries assemble a few more.
  static constexpr std::size_t kCapacity = 64;

  // The idle statement compiled from `sql`, now on loan; null when there is none.
  CachedStatement* borrow(std::string_view sql) {
    // A loop runs one text over and over: the text lent last is compared before any hashing.
    Entry* found = recent_ != nullptr && recent_->first == sql ? recent_ : lookup(sql);
    // A statement has a single cursor and one set of bindings, so a text already on loan cannot be
    // lent twice. The caller then compiles a second copy, which adopt refuses because the text is
    // cached, and that copy is finalised on release.
    if (found == nullptr || found->second.on_loan) return nullptr;
    recent_ = found;
    found->second.on_loan = true;
    found->second.last_use = ++clock_;
    return &found->second;
  }

  // Keeps a freshly compiled statement, already on loan; null (the caller keeps it) when the text is
  // cached already or every slot is on loan.
  CachedStatement* adopt(std::string_view sql, sqlite3_stmt* stmt) {
    if (closed_ || entries_.contains(sql)) return nullptr;
    // Below capacity nothing is evicted. At 64 entries one idle statement has to go first, and
    // when all are on loan the new one stays outside the cache.
    if (entries_.size() >= kCapacity && !evict_one()) return nullptr;
    auto& entry = *entries_.emplace(std::string(sql), CachedStatement{}).first;
    entry.second = {stmt, true, ++clock_};
    recent_ = &entry;
    return &entry.second;
  }

  // Called once per loan, from Statement::release. The slot becomes available to borrow again, so
  // it must be returned without a pending run or old parameters.
  void give_back(CachedStatement& entry) {
    assert(entry.on_loan);
    entry.on_loan = false;
    if (closed_) {
      sqlite3_finalize(std::exchange(entry.stmt, nullptr));
      return;
    }
    sqlite3_reset(entry.stmt);  // the error of a failed run was reported by step already
    // Resetting keeps the bindings. Without this line the next borrower would inherit old values,
    // and text bound in place would leave pointers to buffers its owner may have freed.
    sqlite3_clear_bindings(entry.stmt);
  }

  // Finalises every idle statement; those on loan follow when they come back.
  void close() {
    // Set before anything else, so that give_back finalises the statements that return later and
    // adopt takes no more.
    closed_ = true;
    for (auto& [sql, entry] : entries_)
      if (!entry.on_loan) sqlite3_finalize(std::exchange(entry.stmt, nullptr));
  }

  std::size_t compiled = 0;

 private:
  // Picks the idle entry with the smallest last_use by scanning the map, which the capacity keeps
  // short. With uses 5, 2 and 9, where 2 is on loan, the entry with 5 goes. Returns false when
  // nothing is idle.
  bool evict_one() {
    auto oldest = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (!it->second.on_loan && (oldest == entries_.end() || it->second.last_use < oldest->second.last_use))
        oldest = it;
    if (oldest == entries_.end()) return false;
    sqlite3_finalize(oldest->second.stmt);
    if (recent_ == &*oldest) recent_ = nullptr;
    entries_.erase(oldest);
    return true;
  }

  using Entry = std::pair<const std::string, CachedStatement>;
  Entry* lookup(std::string_view sql) {
    const auto found = entries_.find(sql);
    return found == entries_.end() ? nullptr : &*found;
  }

  platform::text::TextMap<CachedStatement> entries_;
  Entry* recent_ = nullptr;  // the entry lent last; cleared when it is evicted, so never dangling
  // A counter, not a time: it rises by one per loan, so no two loans share a value.
  std::uint64_t clock_ = 0;
  bool closed_ = false;
};

// Statement

Statement::Statement(sqlite3* db, std::shared_ptr<StatementCache> home, CachedStatement& slot)
    : db_(db), stmt_(slot.stmt), home_(std::move(home)), slot_(&slot) {}

// Ends the statement in one of two ways: a borrowed one goes back to its cache, an owned one is
// finalised. A moved-from statement has neither home nor handle, and finalising null does nothing,
// so it needs no test of its own.
void Statement::release() {
  if (home_) {
    // The slot lives inside the cache, so it is returned before home_ is dropped; after the
    // connection has gone, home_ may be the last reference to that cache.
    home_->give_back(*slot_);
    home_.reset();
    slot_ = nullptr;
  } else {
    sqlite3_finalize(stmt_);
  }
  stmt_ = nullptr;
}

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      stmt_(std::exchange(other.stmt_, nullptr)),
      home_(std::move(other.home_)),
      slot_(std::exchange(other.slot_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    // The statement held so far is given back or finalised first; overwriting the members directly
    // would leak the handle or leave its slot on loan for good.
    release();
    db_ = std::exchange(other.db_, nullptr);
    stmt_ = std::exchange(other.stmt_, nullptr);
    home_ = std::move(other.home_);
    slot_ = std::exchange(other.slot_, nullptr);
  }
  return *this;
}

Statement::~Statement() {
  release();
}

// Lets the engine copy the text, so the caller's buffer may go as soon as this returns.
Result<void> Statement::bind(int index, const Param& value) {
  return bind(index, value, false);
}

// Parameter indexes start at 1. With in_place the engine keeps only a pointer to the text, which
// must stay alive and unchanged until the parameter is bound anew or the statement is released.
Result<void> Statement::bind(int index, const Param& value, bool in_place) {
  const int rc = std::visit(
      [&](const auto& v) -> int {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>) {
          return sqlite3_bind_null(stmt_, index);
        } else if constexpr (std::is_same_v<V, std::int64_t>) {
          return sqlite3_bind_int64(stmt_, index, v);
        } else if constexpr (std::is_same_v<V, double>) {
          return sqlite3_bind_double(stmt_, index, v);
        } else {
          // A null data pointer would bind NULL; an empty text must stay ''.
          return sqlite3_bind_text64(stmt_, index, v.data() == nullptr ? "" : v.data(), v.size(),
                                     in_place ? SQLITE_STATIC : SQLITE_TRANSIENT, SQLITE_UTF8);
        }
      },
      value.value());
  if (rc != SQLITE_OK) return fail_with(db_, rc);
  return {};
}

// Binds by position: {7, "a"} puts 7 in parameter 1 and "a" in parameter 2. It stops at the first
// failure, which one value too many causes; parameters left over keep what they had, NULL on a
// newly prepared statement. Text is bound in place, so its buffer must outlive the run.
Result<void> Statement::bind_all(std::initializer_list<Param> values) {
  int index = 1;
  for (const Param& value : values) {
    if (auto bound = bind(index++, value, true); !bound) return bound;
  }
  return {};
}

// True means a row is ready to read, false means the run is complete.
Result<bool> Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return fail_with(db_, rc);
}

// Readies the statement for another run with its bindings kept. SQLite repeats the code of a
// failed last step here, so that error can be returned a second time.
Result<void> Statement::reset() {
  if (const int rc = sqlite3_reset(stmt_); rc != SQLITE_OK) return fail_with(db_, rc);
  return {};
}

// Connection

std::uint64_t engine_failures_on_this_thread() {
  return failures_on_this_thread;
}

// Must run before SQLite is initialised, which opening a connection does; after that
// sqlite3_config refuses with a misuse code. The settings hold for the whole process, and with no
// handle yet the errors carry the code's description.
Result<void> configure_engine() {
  if (const int rc = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); rc != SQLITE_OK) {
    return std::unexpected(engine_error(nullptr, rc));
  }
  // By default every connection takes and writes 20 pages' worth at its first read, though a settings
  // or schema read needs a few: at start-up that is some twenty page faults more.
  if (const int rc = sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0); rc != SQLITE_OK) {
    return std::unexpected(engine_error(nullptr, rc));
  }
  return {};
}

Result<Connection> Connection::open(const std::filesystem::path& path, int flags) {
  const std::string& name = path.native();
  // The engine takes a C string, which would end at the first nul: "a\0b" would open a file named
  // "a". Here it fails with position 1.
  if (const auto nul = name.find('\0'); nul != std::string::npos) {
    return platform::fail(fmt::format("nul byte found in provided data at position: {}", nul));
  }
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
  if (rc == SQLITE_OK) return Connection(db);
  // A failed open usually still yields a handle. Its message is read before the handle is closed
  // below, since the two go together.
  Error error = engine_error(db, rc);
  // The low byte of an extended code is the primary one: 526 & 0xff is 14, SQLITE_CANTOPEN.
  // Masking adds the path to the message whether or not extended codes are on.
  if (db != nullptr && (rc & 0xff) == SQLITE_CANTOPEN)
    error = Error(fmt::format("{}: {}", error.message(), name));
  sqlite3_close(db);
  return std::unexpected(std::move(error));
}

Connection::Connection(sqlite3* db) : db_(db), cache_(std::make_shared<StatementCache>()) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    // The idle statements are finalised before the handle closes, as they belong to it. A
    // moved-from connection has no cache and a null handle, which sqlite3_close_v2 ignores.
    if (cache_) cache_->close();
    sqlite3_close_v2(db_);
    db_ = std::exchange(other.db_, nullptr);
    cache_ = std::move(other.cache_);
  }
  return *this;
}

// close_v2 defers the close until any statement still alive (one on loan) is finalised.
Connection::~Connection() {
  if (cache_) cache_->close();
  sqlite3_close_v2(db_);
}

Result<void> Connection::set_busy_timeout(std::chrono::milliseconds timeout) {
  if (const int rc = sqlite3_busy_timeout(db_, static_cast<int>(timeout.count())); rc != SQLITE_OK) {
    return fail_with(db_, rc);
  }
  return {};
}

// Tries the cache, then compiles and offers the result to the cache. Once adopted, the handle is
// taken out of the temporary Statement, whose destructor would otherwise finalise it under the
// cache. If adoption is refused, the caller gets a statement that owns its handle.
Result<Statement> Connection::prepare(std::string_view sql) {
  if (CachedStatement* idle = cache_->borrow(sql)) return Statement(db_, cache_, *idle);
  auto compiled = compile(sql);
  if (!compiled) return compiled;
  if (CachedStatement* kept = cache_->adopt(sql, compiled->stmt_)) {
    compiled->stmt_ = nullptr;  // now owned by the cache
    return Statement(db_, cache_, *kept);
  }
  return compiled;
}

// Accepts exactly one statement. "SELECT 1; " passes, since only blanks and semicolons follow;
// "SELECT 1; SELECT 2" fails, as does a comment after the semicolon. The length is passed along,
// so the text needs no terminating nul.
Result<Statement> Connection::compile(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, &tail);
  if (rc != SQLITE_OK) return fail_with(db_, rc);
  ++cache_->compiled;
  // Takes ownership before the checks, so the early returns below finalise the handle.
  Statement statement(db_, stmt);
  // Empty text or a lone comment compiles without error to a null statement.
  if (stmt == nullptr) return platform::fail("SQL text holds no statement");
  const std::string_view rest(tail, static_cast<std::size_t>(sql.data() + sql.size() - tail));
  if (rest.find_first_not_of(" \t\r\n;") != std::string_view::npos) {
    return platform::fail("Multiple statements provided");
  }
  return statement;
}

// The returned statement still points at the text in params, so the buffers behind them must last
// until it has run. If binding fails, the statement is released on the way out.
Result<Statement> Connection::prepare_bound(std::string_view sql, std::initializer_list<Param> params) {
  auto stmt = prepare(sql);
  if (!stmt) return stmt;
  if (auto bound = stmt->bind_all(params); !bound) return fwd(bound);
  return stmt;
}

// Runs a single step and treats a row as a mistake. The returned count belongs to the connection:
// statements other than INSERT, UPDATE and DELETE leave it as it was, so CREATE TABLE gives the
// previous number.
Result<std::int64_t> Connection::execute(std::string_view sql, std::initializer_list<Param> params) {
  auto stmt = prepare_bound(sql, params);
  if (!stmt) return fwd(stmt);
  auto row = stmt->step();
  if (!row) return fwd(row);
  if (*row) return platform::fail("Execute returned results - did you mean to call query?");
  return changes();
}

// Runs several statements in sequence, bypassing the cache. It stops at the first error, and
// outside a transaction the statements before it keep their effect.
Result<void> Connection::execute_batch(std::string_view sql) {
  // sqlite3_exec needs a terminating nul, which a string_view does not promise.
  const std::string text(sql);
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return {};
  Error error = message != nullptr ? Error(message) : engine_error(db_, rc);
  // The engine allocated the message, so the engine must free it; null is allowed.
  sqlite3_free(message);
  return std::unexpected(std::move(error));
}

std::int64_t Connection::changes() const {
  return sqlite3_changes64(db_);
}

bool Connection::is_autocommit() const {
  return sqlite3_get_autocommit(db_) != 0;
}

bool Connection::is_idle() const {
  // Autocommit alone is not enough: a SELECT stepped but not finished holds a read transaction
  // with no BEGIN. A null schema name asks for the highest state across all attached databases.
  return is_autocommit() && sqlite3_txn_state(db_, nullptr) == SQLITE_TXN_NONE;
}

// In-memory and temporary databases have no file name and give nullopt.
std::optional<std::filesystem::path> Connection::file() const {
  const char* name = sqlite3_db_filename(db_, "main");
  if (name == nullptr || *name == '\0') return std::nullopt;
  return std::filesystem::path(name);
}

bool Connection::file_has_moved() const {
  // Starts as moved, and a failed query also answers true, so false is returned only when the
  // engine confirms that the file is still in place.
  int moved = 1;
  if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK) return true;
  return moved != 0;
}

// Counts successful compilations, including statements the cache did not keep; a loan from the
// cache adds nothing.
std::size_t Connection::statements_compiled() const {
  return cache_->compiled;
}

}  // namespace zantel_lib::infra::db
