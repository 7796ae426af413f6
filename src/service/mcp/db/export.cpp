#include "service/mcp/db/export.h"

#include <array>

#include "model/currency_rules.h"
#include "model/mcp_rows_json.h"
#include "platform/json/record.h"
#include "platform/json/writer.h"
#include "platform/time/clock.h"
#include "read_model/asset_queries.h"
#include "read_model/exchange_rates.h"
#include "read_model/row_mapping.h"
#include "read_model/snapshot_queries.h"
#include "read_model/stored_row.h"

namespace zantel_lib::service::mcp::db {
namespace {

using platform::json::write_value;

using read_model::StoredForm;
using read_model::WhenNull;

// The valuation columns under their keys, in the ascending order of the document's keys; the note is
// left out when NULL, the time stamps read "" when NULL, as the valuation records write them. Any ASCII
// text is written as stored: the records keep the stored texts.
constexpr std::array<read_model::StoredColumn, 11> kColumns = {
    {{"amount"},
     {"asset_id"},
     {"created_at", StoredForm::any, WhenNull::empty},
     {"currency"},
     {"exchange_rate"},
     {"id"},
     {"note", StoredForm::any, WhenNull::omitted},
     {"quantity"},
     {"snapshot_date"},
     {"unit_price"},
     {"updated_at", StoredForm::any, WhenNull::empty}}};
constexpr std::string_view kHistory =
    "SELECT * FROM asset_snapshots WHERE asset_id = ?1 ORDER BY snapshot_date ASC";

// Every valuation, grouped by asset in the order of `assets`, oldest first, as the text of one array.
platform::Result<std::string> valuations_text(infra::db::Connection& connection,
                                              const std::vector<model::AssetRow>& assets) {
  platform::json::Writer out;
  out.begin_array();
  read_model::StoredRowWriter as_stored(kColumns);
  for (const auto& asset : assets) {
    auto stmt = connection.prepare(kHistory);
    if (!stmt) return fwd(stmt);
    if (auto bound = stmt->bind(1, std::string_view(asset.id)); !bound) return fwd(bound);
    read_model::SnapshotRows mapped_rows;
    for (;;) {
      auto more = stmt->step();
      if (!more) return fwd(more);
      if (!*more) break;
      const auto row = stmt->row();
      if (as_stored.write(row, out)) continue;
      auto mapped = mapped_rows(row);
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
