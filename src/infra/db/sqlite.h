// A thin RAII layer over the SQLite C API: connections, prepared statements with positional binding,
// typed column access and error values carrying SQLite's own messages. Every value reaches SQL as a
// bound parameter. A Connection keeps the statements it compiled, keyed by SQL text, and lends them out
// again. A Connection and its Statements belong to one thread at a time (no per-connection mutex).
#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/error/error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zantel_lib::infra::db {

using platform::Error;
using platform::Result;

// The values of SQLite's SQLITE_OPEN_* flags (checked against sqlite3.h where it is included).
namespace open_flags {
inline constexpr int read_only = 0x00000001;
inline constexpr int read_write = 0x00000002;
inline constexpr int create = 0x00000004;
inline constexpr int uri = 0x00000040;
inline constexpr int no_mutex = 0x00008000;
inline constexpr int extended_result_codes = 0x02000000;
}  // namespace open_flags

// The storage class of a column value, named as error texts print it ("Null", "Integer", ...).
enum class ValueType { Null, Integer, Real, Text, Blob };
std::string_view type_name(ValueType type);

// Errors of the row layer, in the wording callers and users see.
Error invalid_column_type(ValueType type, int index, std::string_view name);
Error conversion_error(ValueType type, int index, std::string_view detail);
// The generic invalid-query error, which repositories return for a stored value that does not parse.
Error invalid_query();

// One parameter value; absent optionals bind NULL, booleans 1 and 0. Text is copied when bound.
class Param {
 public:
  Param(std::nullopt_t) {}
  template <std::integral I>
  requires(std::signed_integral<I> || sizeof(I) < sizeof(std::int64_t)) Param(I value)
      : value_(static_cast<std::int64_t>(value)) {}
  Param(double value) : value_(value) {}
  Param(std::string_view value) : value_(value) {}
  Param(const std::string& value) : value_(std::string_view(value)) {}
  Param(const char* value) : value_(std::string_view(value)) {}
  template <class T>
  Param(const std::optional<T>& value) : Param(value ? Param(*value) : Param(std::nullopt)) {}

  using Value = std::variant<std::monostate, std::int64_t, double, std::string_view>;
  const Value& value() const { return value_; }

 private:
  Value value_;
};

// The current row of a stepped statement; valid until the statement steps again or ends.
// The getters check the stored type first and fail with invalid_column_type() on a mismatch.
class Row {
 public:
  int column_count() const;
  ValueType type(int index) const;
  std::string_view name(int index) const;

  Result<std::string> get_text(int index) const;  // TEXT, valid UTF-8
  // The same text without a copy, valid until the statement steps again or ends.
  Result<std::string_view> get_text_view(int index) const;
  // The bytes of a TEXT value, not checked for UTF-8: for parsers that accept only ASCII and refuse
  // anything else themselves. None when the value is not TEXT.
  std::optional<std::string_view> text_bytes(int index) const;
  // The value of a REAL; none for any other type.
  std::optional<double> real_value(int index) const;
  // The value as the engine's CAST(... AS REAL) reads it (a text by its longest numeric prefix); none
  // for NULL.
  std::optional<double> as_real(int index) const;
  Result<std::optional<std::string>> get_optional_text(int index) const;
  // The same without a copy, valid until the statement steps again or ends.
  Result<std::optional<std::string_view>> get_optional_text_view(int index) const;
  Result<std::int64_t> get_int64(int index) const;
  Result<std::int32_t> get_int32(int index) const;  // INTEGER within the signed 32-bit range
  Result<double> get_double(int index) const;       // REAL, or INTEGER taken as its value
  Result<std::optional<double>> get_optional_double(int index) const;
  Result<bool> get_bool(int index) const;  // INTEGER: 0 is false, anything else true

 private:
  friend class Statement;
  explicit Row(sqlite3_stmt* stmt) : stmt_(stmt) {}
  sqlite3_stmt* stmt_;
};

class StatementCache;
struct CachedStatement;

// A prepared statement. One lent by its connection's cache goes back there when destroyed, reset and
// with its bindings cleared; any other is finalised. Parameter indexes start at 1 (?1).
class Statement {
 public:
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // The engine keeps a copy of a text.
  Result<void> bind(int index, const Param& value);
  // Binds ?1, ?2, ... in order, each text in place: the caller's bytes must stay until the statement
  // has run and gone back (a connection's own runs, which step it within the call).
  Result<void> bind_all(std::initializer_list<Param> values);
  // True when a row is ready (see row()), false when the statement has run to its end.
  Result<bool> step();
  Row row() const { return Row(stmt_); }
  // Makes the statement ready to run again; bindings stay.
  Result<void> reset();

 private:
  friend class Connection;
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  Statement(sqlite3* db, std::shared_ptr<StatementCache> home, CachedStatement& slot);
  void release();
  Result<void> bind(int index, const Param& value, bool in_place);
  sqlite3* db_;
  sqlite3_stmt* stmt_;
  // Set while the statement is on loan from the cache: where it goes back to.
  std::shared_ptr<StatementCache> home_;
  CachedStatement* slot_ = nullptr;
};

// The whole content of a database, as the engine hands it out in one piece of memory.
class Image {
 public:
  std::string_view bytes() const {
    return {reinterpret_cast<const char*>(data_.get()), static_cast<std::size_t>(size_)};
  }

 private:
  friend class Connection;
  struct Free {
    void operator()(unsigned char* data) const;
  };
  Image(unsigned char* data, std::int64_t size) : data_(data), size_(size) {}
  std::unique_ptr<unsigned char, Free> data_;
  std::int64_t size_;
};

// How many engine calls have failed on the calling thread so far. Whoever keeps a connection beyond one
// piece of work (the connection lease) compares it before and after, since a connection that met a
// failure is not trusted to be sound for the next.
std::uint64_t engine_failures_on_this_thread();

// Settles the engine's process-wide configuration; a program calls it once, before anything opens a
// database. It turns the engine's memory statistics off: they put every allocation of every connection
// behind one global mutex, which the threads that each run their own connection then queue on.
// Afterwards sqlite3_status reports no memory figures. And a connection's page cache grows by the page
// from its first read on, with no block of 20 pages taken and written ahead. Fails when the engine was
// already in use.
Result<void> configure_engine();

// An open database handle; closed when destroyed, after its cached statements are finalised (one still
// on loan is finalised when its Statement goes).
class Connection {
 public:
  // Opens `path` with SQLITE_OPEN_* `flags`; a cannot-open error names the path after the engine's message.
  static Result<Connection> open(const std::filesystem::path& path, int flags);

  Connection(Connection&& other) noexcept
      : db_(std::exchange(other.db_, nullptr)), cache_(std::move(other.cache_)) {}
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  Result<void> set_busy_timeout(std::chrono::milliseconds timeout);

  // Prepares exactly one statement from `sql`, or lends the one compiled before from the same text. A
  // text already on loan (a nested run of the same query) gets a statement of its own. The engine
  // compiles a statement again by itself when the schema has changed since.
  Result<Statement> prepare(std::string_view sql);
  // Runs one statement that yields no rows; returns the number of rows it changed.
  Result<std::int64_t> execute(std::string_view sql, std::initializer_list<Param> params = {});
  // Runs several statements without parameters (for schema scripts and fixtures).
  Result<void> execute_batch(std::string_view sql);

  // Maps every row with `map` (const Row& -> Result<T>); the first failure fails the whole call.
  template <class Map>
  auto query_rows(std::string_view sql, std::initializer_list<Param> params, Map&& map)
      -> Result<std::vector<typename std::invoke_result_t<Map&, const Row&>::value_type>>;
  // Maps the first row, or gives none when the query yields no row.
  template <class Map>
  auto query_optional(std::string_view sql, std::initializer_list<Param> params, Map&& map)
      -> Result<std::optional<typename std::invoke_result_t<Map&, const Row&>::value_type>>;
  // Maps the first row; no row is the error "Query returned no rows".
  template <class Map>
  auto query_one(std::string_view sql, std::initializer_list<Param> params, Map&& map)
      -> Result<typename std::invoke_result_t<Map&, const Row&>::value_type>;

  // The main database's content as one read transaction sees it, so that writers elsewhere never tear it.
  Result<Image> serialize();
  // Replaces the whole main database of `target` with this one's in one write transaction of `target`:
  // its other connections see the old content or the new, never a mix. Waits for locks as long as the
  // connections' busy time-outs allow.
  Result<void> copy_into(Connection& target);

  // Rows changed by the most recent INSERT, UPDATE or DELETE on this connection.
  std::int64_t changes() const;
  // False while an explicit transaction is open.
  bool is_autocommit() const;
  // No transaction open, explicit or held by a statement still running: the connection holds no lock
  // and no snapshot of the data.
  bool is_idle() const;
  // The file of the main database; none for one in memory or a temporary one.
  std::optional<std::filesystem::path> file() const;
  // Whether the path it was opened on no longer names the file it has open (the file was removed, or
  // another took its place); true also when the engine cannot tell.
  bool file_has_moved() const;
  // How many statements this connection has compiled from SQL text (a cache hit compiles none).
  std::size_t statements_compiled() const;

 private:
  explicit Connection(sqlite3* db);
  Result<Statement> compile(std::string_view sql);
  Result<Statement> prepare_bound(std::string_view sql, std::initializer_list<Param> params);
  sqlite3* db_;
  std::shared_ptr<StatementCache> cache_;  // shared with the statements on loan, which may outlive us
};

template <class Map>
auto Connection::query_rows(std::string_view sql, std::initializer_list<Param> params, Map&& map)
    -> Result<std::vector<typename std::invoke_result_t<Map&, const Row&>::value_type>> {
  using T = typename std::invoke_result_t<Map&, const Row&>::value_type;
  auto stmt = prepare_bound(sql, params);
  if (!stmt) return fwd(stmt);
  std::vector<T> rows;
  for (;;) {
    auto more = stmt->step();
    if (!more) return fwd(more);
    if (!*more) return rows;
    auto mapped = map(stmt->row());
    if (!mapped) return fwd(mapped);
    rows.push_back(std::move(*mapped));
  }
}

template <class Map>
auto Connection::query_optional(std::string_view sql, std::initializer_list<Param> params, Map&& map)
    -> Result<std::optional<typename std::invoke_result_t<Map&, const Row&>::value_type>> {
  using T = typename std::invoke_result_t<Map&, const Row&>::value_type;
  auto stmt = prepare_bound(sql, params);
  if (!stmt) return fwd(stmt);
  auto more = stmt->step();
  if (!more) return fwd(more);
  if (!*more) return std::optional<T>();
  auto mapped = map(stmt->row());
  if (!mapped) return fwd(mapped);
  return std::optional<T>(std::move(*mapped));
}

template <class Map>
auto Connection::query_one(std::string_view sql, std::initializer_list<Param> params, Map&& map)
    -> Result<typename std::invoke_result_t<Map&, const Row&>::value_type> {
  auto row = query_optional(sql, params, std::forward<Map>(map));
  if (!row) return fwd(row);
  if (!*row) return platform::fail("Query returned no rows");
  return std::move(**row);
}

}  // namespace zantel_lib::infra::db
