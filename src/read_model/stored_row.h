// A result row written as its record's JSON object straight from the stored texts, when each stored
// text is what the record would write: a long list of valuations is then written without mapping each
// row to a record and writing that. A table of columns says each key, the form its text must have and
// what NULL gives. Over rows of the caller's statement; the caller's thread.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "infra/db/sqlite.h"
#include "platform/json/writer.h"

namespace zantel_lib::read_model {

// The form a stored text must have to be written as it is: any ASCII text, or an id, a day or a
// decimal as its own canonical text.
enum class StoredForm { any, uuid, date, decimal };
// What a NULL in the column gives: no writing as stored (the caller maps the row), a JSON null, no key,
// or "".
enum class WhenNull { refused, null, omitted, empty };

struct StoredColumn {
  std::string_view key;  // the column's name and the record's key
  StoredForm form = StoredForm::any;
  WhenNull when_null = WhenNull::refused;
};

// Writes the rows of one query under a column table, in the table's order; the columns are found by
// name on the first row and their places kept for the rows after it.
class StoredRowWriter {
 public:
  // `columns` must outlive the writer.
  explicit StoredRowWriter(std::span<const StoredColumn> columns) : columns_(columns) {}

  // The record's object, when the row has every column of the table and each is ASCII text in its form
  // or a NULL the table lets through. False, and nothing written, for any other row.
  bool write(const infra::db::Row& row, platform::json::Writer& out);

 private:
  std::span<const StoredColumn> columns_;
  std::vector<int> places_;                          // of each column in the rows, -1 where a row has none
  std::vector<platform::json::TextMember> members_;  // the current row's
};

}  // namespace zantel_lib::read_model
