/*
 * Writes the valuation list and the whole backup as JSON by appending to one string, with no tree
 * built first. ledger and backup each open a read transaction, count rows to reserve the buffer,
 * and pass an Out to valuations and rows, which append one array per call. Out does the escaping
 * and number formatting, and take moves the finished text out.
 */
#include "plain_ledger.h"

#include <charconv>
#include <cstring>

namespace plain {

namespace {

// A valuation's JSON text is about 330 bytes; the buffer is sized for a little more, so that it never
// grows on the usual history.
constexpr std::size_t kValuationBytes = 360;

class Out {
 public:
  explicit Out(std::size_t bytes) { text_.reserve(bytes); }
  Out& raw(std::string_view s) {
    text_.append(s);
    return *this;
  }
  // Copies unescaped stretches in one go, with run marking where the pending stretch begins. For
  // a"b, the quote at index 1 flushes a, writes the escaped quote and sets run to 2; the append
  // after the loop adds b.
  Out& string(std::string_view s) {
    text_ += '"';
    std::size_t run = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      // Unsigned, so UTF-8 bytes of 0x80 and up pass through; as a signed char they would be
      // negative and count as control characters.
      const auto c = static_cast<unsigned char>(s[i]);
      if (c >= 0x20 && c != '"' && c != '\\') continue;
      text_.append(s, run, i - run);
      run = i + 1;
      static constexpr char kHex[] = "0123456789abcdef";
      switch (c) {
        case '"':
          text_ += "\\\"";
          break;
        case '\\':
          text_ += "\\\\";
          break;
        case '\b':
          text_ += "\\b";
          break;
        case '\t':
          text_ += "\\t";
          break;
        case '\n':
          text_ += "\\n";
          break;
        case '\f':
          text_ += "\\f";
          break;
        case '\r':
          text_ += "\\r";
          break;
        default:
          text_ += "\\u00";
          text_ += kHex[c >> 4];
          text_ += kHex[c & 15];
      }
    }
    text_.append(s, run);
    text_ += '"';
    return *this;
  }
  // A column as stored: text as a string, a number as its shortest text, NULL as null.
  Out& column(const Stmt& s, int i) {
    switch (s.type_at(i)) {
      case SQLITE_NULL:
        return raw("null");
      case SQLITE_INTEGER:
        return number(static_cast<double>(s.integer_at(i)));
      case SQLITE_FLOAT:
        return number(s.real_at(i));
      default:
        return string(s.view(i));
    }
  }
  Out& number(double v) {
    // The shortest text that reads back as the same double takes at most 24 characters.
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    text_.append(buffer, end);
    return *this;
  }
  std::string take() && { return std::move(text_); }

 private:
  std::string text_;
};

std::int64_t count(Db& db, const char* table) {
  Stmt s(db, (std::string("SELECT COUNT(*) FROM ") + table).c_str());
  s.step();
  return s.integer_at(0);
}

void valuations(Db& db, Out& out) {
  Stmt s(db,
         "SELECT id, asset_id, snapshot_date, quantity, unit_price, amount, currency, exchange_rate, note, "
         "created_at, updated_at FROM asset_snapshots");
  // One key per selected column, in the SELECT's order, with the punctuation built in; a change to
  // the columns must be made here, in the query and in the loop's bound.
  static constexpr const char* kKeys[] = {
      "{\"id\":",         ",\"asset_id\":",   ",\"snapshot_date\":", ",\"quantity\":",
      ",\"unit_price\":", ",\"amount\":",     ",\"currency\":",      ",\"exchange_rate\":",
      ",\"note\":",       ",\"created_at\":", ",\"updated_at\":"};
  out.raw("[");
  for (bool first = true; s.step(); first = false) {
    if (!first) out.raw(",");
    for (int i = 0; i < 11; ++i) {
      out.raw(kKeys[i]);
      // Column 8 is the note, the one column that can come out as null; the others are quoted even
      // when they hold figures.
      i == 8 && s.is_null(i) ? out.raw("null") : out.string(s.view(i));
    }
    out.raw("}");
  }
  out.raw("]");
}

// The rows of a table as objects of their stored columns, each column under its own name.
void rows(Db& db, const char* sql, Out& out) {
  Stmt s(db, sql);
  out.raw("[");
  for (bool first = true; s.step(); first = false) {
    if (!first) out.raw(",");
    for (int i = 0; i < s.columns(); ++i) {
      out.raw(i == 0 ? "{" : ",").string(sqlite3_column_name(s.get(), i)).raw(":").column(s, i);
    }
    out.raw("}");
  }
  out.raw("]");
}

}  // namespace

std::string ledger(Db& db) {
  // Keeps the count and the rows on one snapshot of the database, even if another connection
  // writes meanwhile.
  db.exec("BEGIN DEFERRED");
  // The 2 is for the brackets, so 1000 valuations reserve 360,002 bytes; longer rows just make the
  // string grow.
  Out out(static_cast<std::size_t>(count(db, "asset_snapshots")) * kValuationBytes + 2);
  valuations(db, out);
  db.exec("COMMIT");
  return std::move(out).take();
}

std::string backup(Db& db, std::string_view version, std::string_view timestamp) {
  db.exec("BEGIN DEFERRED");
  const auto bytes = static_cast<std::size_t>(count(db, "asset_snapshots")) * kValuationBytes +
                     static_cast<std::size_t>(count(db, "assets")) * 1024 + 4096;
  Out out(bytes);
  out.raw("{\"version\":").string(version).raw(",\"timestamp\":").string(timestamp);
  {
    Stmt base(db, "SELECT value FROM app_metadata WHERE key = 'base_currency'");
    out.raw(",\"base_currency\":");
    base.step() && !base.is_null(0) ? out.column(base, 0) : out.string("CNY");  // the fallback's
  }
  // import_backup stores lists in document order, so institutions, categories, assets and
  // snapshots are written parents first.
  out.raw(",\"institutions\":");
  rows(db, "SELECT * FROM institutions ORDER BY sort_order, name", out);
  out.raw(",\"categories\":");
  rows(db, "SELECT * FROM asset_categories ORDER BY sort_order, name", out);
  out.raw(",\"assets\":");
  rows(db, "SELECT * FROM assets", out);
  out.raw(",\"snapshots\":");
  valuations(db, out);
  out.raw(",\"life_events\":");
  rows(db, "SELECT * FROM life_events ORDER BY event_date", out);
  out.raw("}");
  db.exec("COMMIT");
  return std::move(out).take();
}

}  // namespace plain
