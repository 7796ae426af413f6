#include "service/mcp/db/export.h"

#include "model/currency_rules.h"
#include "model/mcp_rows_json.h"
#include "platform/json/record.h"
#include "platform/time/clock.h"
#include "read_model/asset_queries.h"
#include "read_model/exchange_rates.h"
#include "read_model/snapshot_queries.h"

namespace zantel_lib::service::mcp::db {
namespace {

template <class Row>
nlohmann::json array_of(const std::vector<Row>& rows) {
  auto out = nlohmann::json::array();
  for (const auto& row : rows) out.push_back(platform::json::to_value(row));
  return out;
}

}  // namespace

platform::Result<nlohmann::json> export_all_data(infra::db::Connection& connection) {
  auto institutions = read_model::list_institutions(connection);
  if (!institutions) return fwd(institutions);
  auto categories = read_model::list_categories(connection, std::nullopt);
  if (!categories) return fwd(categories);
  auto assets = read_model::list_assets(connection, std::nullopt);
  if (!assets) return fwd(assets);
  auto metadata = read_model::load_app_metadata(connection);
  if (!metadata) return fwd(metadata);
  std::vector<model::SnapshotRow> snapshots;
  for (const auto& asset : *assets) {
    auto rows = read_model::list_snapshots(connection, asset.id, std::nullopt);
    if (!rows) return fwd(rows);
    snapshots.insert(snapshots.end(), std::make_move_iterator(rows->begin()),
                     std::make_move_iterator(rows->end()));
  }
  auto life_events = read_model::list_life_events(connection, std::nullopt, std::nullopt);
  if (!life_events) return fwd(life_events);
  auto rates = read_model::list_exchange_rates(connection);
  if (!rates) return fwd(rates);
  auto currencies = read_model::list_currencies(connection);
  if (!currencies) return fwd(currencies);

  const auto stored_base = metadata->find("base_currency");
  nlohmann::json document;
  document["assets"] = array_of(*assets);
  document["categories"] = array_of(*categories);
  document["exchangeRates"] = array_of(*rates);
  document["exportedAt"] = platform::time::now_utc().to_rfc3339_utc_offset();
  document["institutions"] = array_of(*institutions);
  document["lifeEvents"] = array_of(*life_events);
  document["settings"] = {
      {"baseCurrency",
       stored_base != metadata->end() ? stored_base->second : std::string(model::kFallbackBaseCurrency)},
      {"currencies", *currencies}};
  document["snapshots"] = array_of(snapshots);
  document["version"] = "1.0";
  return document;
}

}  // namespace zantel_lib::service::mcp::db
