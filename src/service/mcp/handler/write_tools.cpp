// The write tools and the export, behind the write gate. The data layer makes each write whole or not
// at all; a successful write tells the page once.
#include <nlohmann/json.hpp>

#include "read_model/asset_queries.h"
#include "service/mcp/db/export.h"
#include "service/mcp/db/writes.h"
#include "service/mcp/handler/tool_results.h"

namespace zantel_lib::service::mcp::handler {

namespace {

std::optional<nlohmann::json> as_object(const std::optional<JsonObject>& attributes) {
  if (!attributes) return std::nullopt;
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [key, value] : *attributes) object[key] = value;
  return object;
}

// After a successful write: the page hears of it, then the client gets its answer.
ToolAnswer written(const McpHandler& handler, const nlohmann::json& answer) {
  announce_change(handler);
  return json_result(answer);
}

}  // namespace

ToolAnswer upsert_snapshot(const McpHandler& handler, UpsertSnapshotArgs args) {
  auto connection = open_for_write(handler);
  if (!connection) return std::unexpected(connection.error());
  auto id = db::upsert_snapshot(
      *connection, db::UpsertSnapshotInput{args.asset_id, args.snapshot_date, args.amount, args.currency,
                                           args.exchange_rate, args.quantity, args.unit_price, args.note});
  if (!id) return internal_error(id.error().message());
  return written(handler, nlohmann::json{{"amount", args.amount},
                                         {"assetId", args.asset_id},
                                         {"snapshotDate", args.snapshot_date},
                                         {"snapshotId", *id}});
}

ToolAnswer create_asset(const McpHandler& handler, CreateAssetArgs args) {
  auto connection = open_for_write(handler);
  if (!connection) return std::unexpected(connection.error());
  auto category = read_model::get_category(*connection, args.category_id);
  if (!category) return internal_error(category.error().message());
  if (!*category) return tool_error("Category not found: " + args.category_id);
  auto nature = parse_nature(args.nature);
  if (!nature) return std::unexpected(nature.error());
  auto liquidity = parse_liquidity(args.liquidity);
  if (!liquidity) return std::unexpected(liquidity.error());
  auto risk = parse_risk(args.risk);
  if (!risk) return std::unexpected(risk.error());
  auto id = db::create_asset(
      *connection, db::CreateAssetInput{args.category_id, args.name, args.currency, *nature, *liquidity,
                                        *risk, args.initial_quantity, args.initial_unit_price,
                                        args.initial_market_value, args.tags, as_object(args.attributes)});
  if (!id) return internal_error(id.error().message());
  return written(handler, nlohmann::json{{"assetId", *id}});
}

ToolAnswer update_asset(const McpHandler& handler, UpdateAssetArgs args) {
  auto connection = open_for_write(handler);
  if (!connection) return std::unexpected(connection.error());
  auto asset = read_model::get_asset(*connection, args.asset_id);
  if (!asset) return internal_error(asset.error().message());
  if (!*asset) return tool_error("Asset not found: " + args.asset_id);
  db::AssetChanges changes{args.name, args.tags, as_object(args.attributes), std::nullopt};
  if (args.status) {
    auto status = parse_status(*args.status);
    if (!status) return std::unexpected(status.error());
    changes.status = *status;
  }
  auto updated = db::update_asset(*connection, args.asset_id, changes);
  if (!updated) return internal_error(updated.error().message());
  return written(handler, nlohmann::json{{"success", *updated}});
}

ToolAnswer add_life_event(const McpHandler& handler, AddLifeEventArgs args) {
  auto connection = open_for_write(handler);
  if (!connection) return std::unexpected(connection.error());
  auto id = db::insert_life_event(*connection,
                                  db::InsertLifeEventInput{args.event_date, args.title, args.description});
  if (!id) return internal_error(id.error().message());
  return written(handler, nlohmann::json{{"eventId", *id}});
}

ToolAnswer export_data(const McpHandler& handler) {
  auto connection = open_for_write(handler);
  if (!connection) return std::unexpected(connection.error());
  auto document = db::export_all_data(*connection);
  if (!document) return internal_error(document.error().message());
  return platform::mcp::ToolResult{std::move(*document), false};
}

}  // namespace zantel_lib::service::mcp::handler
