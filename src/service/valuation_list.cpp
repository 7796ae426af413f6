#include "service/valuation_list.h"

#include <array>
#include <optional>

#include "infra/repo/snapshot_repo.h"
#include "model/snapshot_json.h"
#include "platform/text/utf8.h"

namespace zantel_lib::service {

namespace {

namespace snapshot_repo = infra::repo::snapshot_repo;

// A valuation's text is about 300 bytes with its keys; a little more keeps a list of short notes from
// growing once it is sized.
constexpr std::size_t kValuationBytes = 340;

// The columns of a stored valuation in the record's order, and the form each is written in.
enum class Form { uuid, date, decimal, text, optional_text };
struct Column {
  std::string_view key;
  Form form;
};
constexpr std::array<Column, 11> kColumns = {{{"id", Form::uuid},
                                              {"asset_id", Form::uuid},
                                              {"snapshot_date", Form::date},
                                              {"quantity", Form::decimal},
                                              {"unit_price", Form::decimal},
                                              {"amount", Form::decimal},
                                              {"currency", Form::text},
                                              {"exchange_rate", Form::decimal},
                                              {"note", Form::optional_text},
                                              {"created_at", Form::text},
                                              {"updated_at", Form::text}}};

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

bool in_own_form(Form form, std::string_view text) {
  switch (form) {
    case Form::uuid: {
      const auto id = platform::uuid::Uuid::parse(text);
      return id && id->to_inline_text().view() == text;
    }
    case Form::date:
      return platform::time::Date::has_fixed_form(text) && platform::time::Date::parse(text).has_value();
    case Form::decimal:
      return is_written_decimal(text);
    case Form::text:
    case Form::optional_text:
      return true;
  }
  return false;
}

// The record as the stored texts, when every column is stored as the record writes it (ASCII text, each
// id, day and decimal as its own text, the note absent or text): the same text as mapping the row and
// writing the record, without either. False, and nothing written, for any other row.
bool write_as_stored(const infra::db::Row& row, platform::json::Writer& writer) {
  std::array<std::optional<std::string_view>, kColumns.size()> texts;
  for (std::size_t i = 0; i < kColumns.size(); ++i) {
    const int index = static_cast<int>(i);
    texts[i] = row.text_bytes(index);
    if (!texts[i]) {
      if (kColumns[i].form == Form::optional_text && row.type(index) == infra::db::ValueType::Null) continue;
      return false;
    }
    if (!platform::text::is_ascii(*texts[i]) || !in_own_form(kColumns[i].form, *texts[i])) return false;
  }
  writer.begin_object();
  for (std::size_t i = 0; i < kColumns.size(); ++i) {
    writer.key(kColumns[i].key);
    if (texts[i]) {
      writer.string(*texts[i]);
    } else {
      writer.null();
    }
  }
  writer.end_object();
  return true;
}

}  // namespace

platform::Result<void> write_every_valuation(infra::db::Connection& connection,
                                             platform::json::Writer& writer) {
  const auto count = snapshot_repo::count_asset_snapshots(connection);
  if (!count) return fwd(count);
  writer.reserve(writer.text().size() + static_cast<std::size_t>(*count) * kValuationBytes + 2);
  writer.begin_array();
  auto walked = snapshot_repo::for_each_asset_snapshot_row(
      connection, [&](const infra::db::Row& row) -> platform::Result<void> {
        if (write_as_stored(row, writer)) return {};
        auto snapshot = snapshot_repo::map_asset_snapshot_row(row);
        if (!snapshot) return fwd(snapshot);
        platform::json::Codec<model::AssetSnapshot>::write(writer, *snapshot);
        return {};
      });
  if (!walked) return walked;
  writer.end_array();
  return {};
}

}  // namespace zantel_lib::service
