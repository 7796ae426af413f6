// The baselines' own thin hold on the SQLite C API: a connection opened as the product opens its own
// (read-write, create, URI names, no mutex, busy time-out 5000 ms, foreign keys on, a page cache of
// 16 MiB) and prepared statements with positional binding. Nothing of the product: what a plain loop
// over libsqlite3 costs.
#pragma once

#include <sqlite3.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace plain {

[[noreturn]] inline void die(std::string_view what) {
  std::fprintf(stderr, "plain baseline: %.*s\n", static_cast<int>(what.size()), what.data());
  std::exit(1);
}

class Db {
 public:
  explicit Db(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
      die("open " + path);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 5000);
    exec("PRAGMA foreign_keys = ON");
    exec("PRAGMA cache_size = -16384");
  }
  ~Db() { sqlite3_close_v2(db_); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  void exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) die(sqlite3_errmsg(db_));
  }
  sqlite3* get() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

class Stmt {
 public:
  Stmt(const Db& db, const char* sql) : db_(db.get()) {
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr) != SQLITE_OK) die(sqlite3_errmsg(db_));
  }
  ~Stmt() { sqlite3_finalize(stmt_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  // The bytes are bound in place, not copied: they must outlive the statement's last step before the
  // next bind or reset.
  Stmt& text(int i, std::string_view v) {
    sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
    return *this;
  }
  Stmt& real(int i, double v) {
    sqlite3_bind_double(stmt_, i, v);
    return *this;
  }
  Stmt& integer(int i, std::int64_t v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  Stmt& null(int i) {
    sqlite3_bind_null(stmt_, i);
    return *this;
  }
  bool step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) die(sqlite3_errmsg(db_));
    return false;
  }
  void run() {
    while (step()) {
    }
    reset();
  }
  // Every use binds all its parameters again, so the bindings are left as they are.
  void reset() { sqlite3_reset(stmt_); }
  // The column's bytes in place, valid until the next step; empty for NULL.
  std::string_view view(int i) const {
    const auto* p = sqlite3_column_text(stmt_, i);
    return p ? std::string_view(reinterpret_cast<const char*>(p),
                                static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)))
             : std::string_view();
  }
  std::string text_at(int i) const { return std::string(view(i)); }
  // Reads a column as it is stored (its bytes for text, its number otherwise), as a program taking a
  // row whole does, without converting numbers to text; the value is not kept.
  void read_as_stored(int i) const {
    if (sqlite3_column_type(stmt_, i) == SQLITE_TEXT) {
      (void)view(i);
    } else {
      (void)sqlite3_column_double(stmt_, i);
    }
  }
  bool is_null(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }
  int type_at(int i) const { return sqlite3_column_type(stmt_, i); }
  double real_at(int i) const { return sqlite3_column_double(stmt_, i); }
  std::int64_t integer_at(int i) const { return sqlite3_column_int64(stmt_, i); }
  // A column's index by name.
  int col(const char* name) const {
    for (int i = 0, n = sqlite3_column_count(stmt_); i < n; ++i)
      if (std::string_view(sqlite3_column_name(stmt_, i)) == name) return i;
    die(std::string("no column ") + name);
  }
  int columns() const { return sqlite3_column_count(stmt_); }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// A decimal text as the nearest double, read in place; 0 for text that is no number. Up to 15 digits with
// at most one point, the usual case, are read as one integer and divided once by an exact power of ten,
// which rounds once and so gives the double from_chars gives, at a fraction of its cost.
inline double number(std::string_view text) {
  static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p != end && *p == '-';
  p += negative;
  std::uint64_t digits = 0;
  int count = 0, after = -1;  // digits after the point, -1 before it
  for (; p != end; ++p) {
    if (*p >= '0' && *p <= '9') {
      digits = digits * 10 + static_cast<unsigned>(*p - '0');
      after += after >= 0;
      ++count;
    } else if (*p == '.' && after < 0) {
      after = 0;
    } else {
      break;
    }
  }
  if (p == end && count > 0 && count <= 15) {
    const double value = static_cast<double>(digits) / kTens[after > 0 ? after : 0];
    return negative ? -value : value;
  }
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace plain
