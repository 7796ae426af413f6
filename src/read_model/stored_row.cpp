#include "read_model/stored_row.h"

#include <optional>

#include "platform/decimal/decimal.h"
#include "platform/text/utf8.h"
#include "platform/time/date.h"
#include "platform/uuid/uuid.h"

namespace zantel_lib::read_model {
namespace {

// As a decimal is written: a sign only before a non-zero value, one integer digit or no leading zero, a
// point only before digits. Up to 28 digits the value always fits unrounded; a longer text is read to
// tell.
bool is_written_decimal(std::string_view text) {
  const auto digits_from = [text](std::size_t i) {
    std::size_t end = i;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    return end - i;
  };
  const bool negative = !text.empty() && text[0] == '-';
  const std::size_t start = negative ? 1 : 0;
  const std::size_t integer = digits_from(start);
  if (integer == 0 || (integer > 1 && text[start] == '0')) return false;
  std::size_t fraction = 0;
  if (start + integer < text.size()) {
    if (text[start + integer] != '.') return false;
    fraction = digits_from(start + integer + 1);
    if (fraction == 0 || start + integer + 1 + fraction != text.size()) return false;
  }
  if (integer + fraction > 28) {
    const auto value = platform::Decimal::parse(text);
    return value && value->to_inline_text().view() == text;
  }
  return !negative || text.find_first_of("123456789") != std::string_view::npos;
}

// Judges ASCII: the other forms admit nothing else.
bool in_form(StoredForm form, std::string_view text) {
  switch (form) {
    case StoredForm::any:
      return platform::text::is_ascii(text);
    case StoredForm::uuid:
      return platform::uuid::Uuid::is_canonical(text);
    case StoredForm::date:
      return platform::time::Date::has_fixed_form(text) && platform::time::Date::parse(text).has_value();
    case StoredForm::decimal:
      return is_written_decimal(text);
  }
  return false;
}

}  // namespace

bool StoredRowWriter::write(const infra::db::Row& row, platform::json::Writer& out) {
  if (places_.empty()) {
    places_.assign(columns_.size(), -1);
    for (int i = 0, n = row.column_count(); i < n; ++i) {
      for (std::size_t c = 0; c < columns_.size(); ++c)
        if (row.name(i) == columns_[c].key) places_[c] = i;
    }
    members_.reserve(columns_.size());
  }
  // Every column is judged before a byte is written: a row that is mapped instead leaves nothing
  // behind. The texts stay where the row keeps them until it steps.
  members_.clear();
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    const auto& column = columns_[c];
    if (places_[c] < 0) return false;
    const auto text = row.text_bytes(places_[c]);
    if (!text) {
      if (column.when_null == WhenNull::refused || row.type(places_[c]) != infra::db::ValueType::Null)
        return false;
      if (column.when_null != WhenNull::omitted)
        members_.push_back({column.key, column.when_null == WhenNull::empty
                                            ? std::optional(std::string_view())
                                            : std::nullopt});
    } else if (!in_form(column.form, *text)) {
      return false;
    } else {
      members_.push_back({column.key, *text, column.form != StoredForm::any});
    }
  }
  out.text_object(members_);
  return true;
}

}  // namespace zantel_lib::read_model
