#include "service/mcp/db/export.h"

#include <array>

#include "model/currency_rules.h"
#include "model/mcp_rows_json.h"
#include "platform/json/record.h"
#include "platform/json/writer.h"
#include "platform/text/utf8.h"
#include "platform/time/clock.h"
#include "read_model/asset_queries.h"
#include "read_model/exchange_rates.h"
#include "read_model/row_mapping.h"
#include "read_model/snapshot_queries.h"

namespace zantel_lib::service::mcp::db {
namespace {

using platform::json::write_value;

// The valuation columns under their keys, in the ascending order of the document's keys; the note is
// left out when NULL, the time stamps read "" when NULL, as the valuation records write them.
enum class Stored { text, omitted_when_null, empty_when_null };
struct Column {
  std::string_view key;
  Stored stored;
};
constexpr std::array<Column, 11> kColumns = {{{"amount", Stored::text},
                                              {"asset_id", Stored::text},
                                              {"created_at", Stored::empty_when_null},
                                              {"currency", Stored::text},
                                              {"exchange_rate", Stored::text},
                                              {"id", Stored::text},
                                              {"note", Stored::omitted_when_null},
                                              {"quantity", Stored::text},
                                              {"snapshot_date", Stored::text},
                                              {"unit_price", Stored::text},
                                              {"updated_at", Stored::empty_when_null}}};
constexpr std::string_view kHistory =
    "SELECT * FROM asset_snapshots WHERE asset_id = ?1 ORDER BY snapshot_date ASC";

// Where each of kColumns stands in the rows of kHistory, -1 where none does; found on the first row.
using Places = std::array<int, kColumns.size()>;
Places places_of(const infra::db::Row& row) {
  Places places;
  places.fill(-1);
  for (int i = 0, n = row.column_count(); i < n; ++i) {
    for (std::size_t c = 0; c < kColumns.size(); ++c)
      if (row.name(i) == kColumns[c].key) places[c] = i;
  }
  return places;
}

// The record of a row whose columns are ASCII text or NULL where NULL is allowed, written from the stored
// texts: the text the record would give. False, and nothing written, for any other row.
bool write_as_stored(const infra::db::Row& row, const Places& places, platform::json::Writer& out) {
  std::array<std::optional<std::string_view>, kColumns.size()> texts;
  for (std::size_t i = 0; i < kColumns.size(); ++i) {
    if (places[i] < 0) return false;
    texts[i] = row.text_bytes(places[i]);
    if (texts[i] ? !platform::text::is_ascii(*texts[i])
                 : kColumns[i].stored == Stored::text || row.type(places[i]) != infra::db::ValueType::Null)
      return false;
  }
  out.begin_object();
  for (std::size_t i = 0; i < kColumns.size(); ++i) {
    if (!texts[i] && kColumns[i].stored == Stored::omitted_when_null) continue;
    out.key(kColumns[i].key);
    out.string(texts[i].value_or(""));
  }
  out.end_object();
  return true;
}

// Every valuation, grouped by asset in the order of `assets`, oldest first, as the text of one array.
platform::Result<std::string> valuations_text(infra::db::Connection& connection,
                                              const std::vector<model::AssetRow>& assets) {
  platform::json::Writer out;
  out.begin_array();
  std::optional<Places> places;
  for (const auto& asset : assets) {
    auto stmt = connection.prepare(kHistory);
    if (!stmt) return fwd(stmt);
    if (auto bound = stmt->bind(1, std::string_view(asset.id)); !bound) return fwd(bound);
    read_model::ColumnLayout layout;
    for (;;) {
      auto more = stmt->step();
      if (!more) return fwd(more);
      if (!*more) break;
      const auto row = stmt->row();
      if (!places) places = places_of(row);
      if (write_as_stored(row, *places, out)) continue;
      auto mapped = read_model::map_snapshot_row(row, layout);
      if (!mapped) return fwd(mapped);
      out.generic(platform::json::to_value(*mapped));
    }
  }
  out.end_array();
  return std::move(out).take();
}

template <class Row>
std::string array_text(const std::vector<Row>& rows) {
  auto out = nlohmann::json::array();
  for (const auto& row : rows) out.push_back(platform::json::to_value(row));
  return write_value(out);
}

}  // namespace

// The valuations, the bulk of the document, are written from their rows as they are read; the rest is
// built as values.
platform::Result<std::string> export_all_data(infra::db::Connection& connection) {
  auto institutions = read_model::list_institutions(connection);
  if (!institutions) return fwd(institutions);
  auto categories = read_model::list_categories(connection, std::nullopt);
  if (!categories) return fwd(categories);
  auto assets = read_model::list_assets(connection, std::nullopt);
  if (!assets) return fwd(assets);
  auto metadata = read_model::load_app_metadata(connection);
  if (!metadata) return fwd(metadata);
  auto snapshots = valuations_text(connection, *assets);
  if (!snapshots) return fwd(snapshots);
  auto life_events = read_model::list_life_events(connection, std::nullopt, std::nullopt);
  if (!life_events) return fwd(life_events);
  auto rates = read_model::list_exchange_rates(connection);
  if (!rates) return fwd(rates);
  auto currencies = read_model::list_currencies(connection);
  if (!currencies) return fwd(currencies);

  const auto stored_base = metadata->find("base_currency");
  const nlohmann::json settings = {
      {"baseCurrency",
       stored_base != metadata->end() ? stored_base->second : std::string(model::kFallbackBaseCurrency)},
      {"currencies", *currencies}};
  std::string out = "{\"assets\":";
  out += array_text(*assets);
  out += ",\"categories\":";
  out += array_text(*categories);
  out += ",\"exchangeRates\":";
  out += array_text(*rates);
  out += ",\"exportedAt\":";
  out += write_value(platform::time::now_utc().to_rfc3339_utc_offset());
  out += ",\"institutions\":";
  out += array_text(*institutions);
  out += ",\"lifeEvents\":";
  out += array_text(*life_events);
  out += ",\"settings\":";
  out += write_value(settings);
  out += ",\"snapshots\":";
  out += *snapshots;
  out += ",\"version\":\"1.0\"}";
  return out;
}

}  // namespace zantel_lib::service::mcp::db
