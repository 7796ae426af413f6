#include "read_model/row_mapping.h"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "infra/repo/column_reader.h"

namespace zantel_lib::read_model {
namespace {

using model::AssetLiquidity;
using model::AssetNature;
using model::AssetRisk;
using model::AssetStatus;

// Reads columns by name and keeps the first failure, so a mapping reads as a list of fields yet
// reports the first column that fails; after a failure further reads yield empty values.
class Columns {
 public:
  Columns(const Row& row, ColumnLayout& layout) : row_(row), layout_(layout) {}

  // Valid until the row steps on; for texts that are only parsed.
  std::string_view view(std::string_view name) { return read(name, &Row::get_text_view); }
  // Copied once, straight from the row.
  std::string text(std::string_view name) { return std::string(view(name)); }
  std::optional<std::string> optional_text(std::string_view name) {
    return read(name, &Row::get_optional_text);
  }
  std::string text_or_empty(std::string_view name) { return optional_text(name).value_or(""); }
  // Copied once, into the store of the rows read with `texts`.
  std::string_view kept(std::string_view name, RowTexts& texts) { return texts.keep(view(name)); }
  std::optional<std::string_view> kept_optional(std::string_view name, RowTexts& texts) {
    return texts.keep(read(name, &Row::get_optional_text_view));
  }
  std::string_view kept_or_empty(std::string_view name, RowTexts& texts) {
    return kept_optional(name, texts).value_or("");
  }
  std::int64_t integer(std::string_view name) { return read(name, &Row::get_int64); }

  template <class T>
  Result<T> finish(T value) {
    if (error_) return std::unexpected(std::move(*error_));
    return value;
  }

 private:
  template <class R>
  R read(std::string_view name, Result<R> (Row::*get)(int) const) {
    const int index = layout_.index(row_, reads_++, name);
    if (error_) return R{};
    if (index < 0) return keep(platform::Error(fmt::format("Invalid column name: {}", name)), R{});
    auto value = (row_.*get)(index);
    if (!value) return keep(std::move(value.error()), R{});
    return std::move(*value);
  }
  template <class R>
  R keep(platform::Error error, R empty) {
    error_ = std::move(error);
    return empty;
  }

  const Row& row_;
  ColumnLayout& layout_;
  std::size_t reads_ = 0;
  std::optional<platform::Error> error_;
};

constexpr bool is_json_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Tags as the program stores them, an array of strings without escapes, read without the JSON parser;
// none for anything else (escapes, control characters, other values, malformed text), which the parser
// then decides. Where this gives a list the parser gives the same one.
std::optional<std::vector<std::string>> plain_string_array(std::string_view text) {
  std::size_t at = 0;
  const auto skip_space = [&] {
    while (at < text.size() && is_json_space(text[at])) ++at;
  };
  const auto next_is = [&](char c) {
    skip_space();
    if (at == text.size() || text[at] != c) return false;
    ++at;
    return true;
  };
  if (!next_is('[')) return std::nullopt;
  std::vector<std::string> tags;
  tags.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')) + 1);
  if (!next_is(']')) {
    do {
      if (!next_is('"')) return std::nullopt;
      const std::size_t start = at;
      while (at < text.size() && text[at] != '"') {
        if (text[at] == '\\' || static_cast<unsigned char>(text[at]) < 0x20) return std::nullopt;
        ++at;
      }
      if (at == text.size()) return std::nullopt;
      tags.emplace_back(text.substr(start, at - start));
      ++at;
    } while (next_is(','));
    if (!next_is(']')) return std::nullopt;
  }
  skip_space();
  if (at != text.size()) return std::nullopt;
  return tags;
}

std::vector<std::string> parse_tags(std::optional<std::string_view> text) {
  if (!text) return {};
  if (auto plain = plain_string_array(*text)) return std::move(*plain);
  const auto parsed = nlohmann::json::parse(*text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_array()) return {};
  std::vector<std::string> tags;
  for (const auto& element : parsed) {
    if (!element.is_string()) return {};
    tags.push_back(element.get<std::string>());
  }
  return tags;
}

// nlohmann keeps object keys sorted and lets a repeated key's later value win.
std::optional<nlohmann::json> parse_attributes(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  if (*text == "{}") return nlohmann::json::object();
  auto parsed = nlohmann::json::parse(*text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  return parsed;
}

}  // namespace

int ColumnLayout::find(const Row& row, std::size_t read, std::string_view name) {
  if (read < slots_.size() && slots_[read].first == name) return slots_[read].second;
  int found = -1;
  // A statement that selects the columns in the order they are read has each at the place of its read:
  // while every read before was found at its own place, those places hold other names.
  bool in_order = read == slots_.size() && std::cmp_less(read, row.column_count());
  for (std::size_t at = 0; in_order && at < slots_.size(); ++at)
    in_order = std::cmp_equal(slots_[at].second, at) && slots_[at].first != name;
  if (in_order && row.name(static_cast<int>(read)) == name) {
    found = static_cast<int>(read);
  } else {
    for (int i = 0; i < row.column_count(); ++i) {
      if (row.name(i) == name) {
        found = i;
        break;
      }
    }
  }
  if (read < slots_.size()) {
    slots_[read] = {name, found};
  } else if (read == slots_.size()) {
    slots_.emplace_back(name, found);
  }
  return found;
}

// The one reader of the stored tag texts (model/enums.h), so that a row reads alike on every door.
AssetStatus parse_status(std::string_view text) {
  return model::status_from_db_text(text);
}

AssetNature parse_nature(std::string_view text) {
  return model::nature_from_db_text(text);
}

AssetLiquidity parse_liquidity(std::string_view text) {
  return model::liquidity_from_db_text(text);
}

AssetRisk parse_risk(std::string_view text) {
  return model::risk_from_db_text(text);
}

Result<InstitutionRow> map_institution_row(const Row& row, ColumnLayout& layout) {
  Columns c(row, layout);
  InstitutionRow out;
  out.id = c.text("id");
  out.name = c.text("name");
  out.institution_type = c.text("institution_type");
  out.icon = c.optional_text("icon");
  out.sort_order = c.integer("sort_order");
  out.is_visible = c.integer("is_visible") == 1;
  return c.finish(std::move(out));
}

Result<CategoryRow> map_category_row(const Row& row, ColumnLayout& layout) {
  Columns c(row, layout);
  CategoryRow out;
  out.id = c.text("id");
  out.institution_id = c.text("institution_id");
  out.name = c.text("name");
  out.sort_order = c.integer("sort_order");
  return c.finish(std::move(out));
}

struct RowTexts::Blocks {
  std::vector<std::unique_ptr<char[]>> all;
};

void RowTexts::make_room(std::size_t size) {
  // A block holds the texts of some dozens of rows.
  constexpr std::size_t kBlock = 8192;
  if (!blocks_) blocks_ = std::make_shared<Blocks>();
  left_ = std::max(kBlock, size);
  free_ = blocks_->all.emplace_back(std::make_unique_for_overwrite<char[]>(left_)).get();
}

Result<void> read_asset_row(const Row& row, RowTexts& texts, AssetRow& out) {
  infra::repo::ColumnReader c(row);
  int at = 0;  // the columns come in the order of kAssetColumns
  const auto tags = c.optional_text_view(at++);
  const auto attributes = c.optional_text_view(at++);
  out.tags = parse_tags(tags);
  out.attributes = parse_attributes(attributes);
  out.current_market_value = c.optional_real(at++).value_or(0.0);
  out.adjusted_cost_basis = c.optional_real(at++).value_or(0.0);
  out.status = model::to_mcp_text(parse_status(c.text_view(at++)));
  out.nature = model::to_mcp_text(parse_nature(c.text_view(at++)));
  out.liquidity = model::to_mcp_text(parse_liquidity(c.text_view(at++)));
  out.risk = model::to_mcp_text(parse_risk(c.text_view(at++)));
  out.id = texts.keep(c.text_view(at++));
  out.category_id = texts.keep(c.text_view(at++));
  out.name = texts.keep(c.text_view(at++));
  out.currency = texts.keep(c.text_view(at++));
  out.current_quantity = c.optional_real(at++).value_or(0.0);
  out.current_unit_price = c.optional_real(at++).value_or(0.0);
  out.current_base_market_value = out.current_market_value;
  out.adjusted_cost_basis_base = out.adjusted_cost_basis;
  out.last_snapshot_value = c.optional_real(at++);
  out.last_snapshot_time = texts.keep(c.optional_text_view(at++));
  out.latest_snapshot_time = texts.keep(c.optional_text_view(at++));
  out.created_at = texts.keep(c.optional_text_view(at++));
  out.texts = texts.owner();
  return c.finish();
}

Result<AssetRow> map_asset_row(const Row& row) {
  RowTexts texts;
  AssetRow out;
  if (auto read = read_asset_row(row, texts, out); !read) return fwd(read);
  return out;
}

Result<SnapshotRow> SnapshotRows::operator()(const Row& row) {
  Columns c(row, layout);
  SnapshotRow out;
  out.id = c.kept("id", texts);
  out.asset_id = c.kept("asset_id", texts);
  out.snapshot_date = c.kept("snapshot_date", texts);
  out.quantity = c.kept("quantity", texts);
  out.unit_price = c.kept("unit_price", texts);
  out.amount = c.kept("amount", texts);
  out.currency = c.kept("currency", texts);
  out.exchange_rate = c.kept("exchange_rate", texts);
  out.note = c.kept_optional("note", texts);
  out.created_at = c.kept_or_empty("created_at", texts);
  out.updated_at = c.kept_or_empty("updated_at", texts);
  out.texts = texts.owner();
  return c.finish(std::move(out));
}

Result<LifeEventRow> map_life_event_row(const Row& row, ColumnLayout& layout) {
  Columns c(row, layout);
  LifeEventRow out;
  out.id = c.text("id");
  out.event_date = c.text("event_date");
  out.title = c.text("title");
  out.description = c.optional_text("description");
  out.created_at = c.text_or_empty("created_at");
  out.updated_at = c.text_or_empty("updated_at");
  return c.finish(std::move(out));
}

Result<ExchangeRateRow> map_exchange_rate_row(const Row& row, ColumnLayout& layout) {
  Columns c(row, layout);
  ExchangeRateRow out;
  out.currency_code = c.text("currency_code");
  out.date = c.text("date");
  out.rate = c.text("rate");
  return c.finish(std::move(out));
}

Result<std::pair<std::string, std::optional<std::string>>> read_metadata_pair(const Row& row) {
  auto key = row.get_text(0);
  if (!key) return fwd(key);
  auto value = row.get_optional_text(1);
  if (!value) return fwd(value);
  return std::pair{std::move(*key), std::move(*value)};
}

Result<std::string> read_currency_code(const Row& row) {
  return row.get_text(0);
}

}  // namespace zantel_lib::read_model
