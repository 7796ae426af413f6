// The write tools and the export, behind the write gate. The data layer makes each write whole or not
// at all; a successful write tells the page once.
#include <nlohmann/json.hpp>

#include "model/valuation_rules.h"
#include "platform/decimal/decimal.h"
#include "read_model/asset_queries.h"
#include "read_model/exchange_rates.h"
#include "service/mcp/db/export.h"
#include "service/mcp/db/writes.h"
#include "service/mcp/handler/tool_results.h"

namespace zantel_lib::service::mcp::handler {

namespace {

// Keeps absent attributes apart from empty ones: no argument stays none, while an argument with no
// entries becomes {}. Starting from object() is what gives {}, since a default nlohmann value with
// nothing assigned to it would be null.
std::optional<nlohmann::json> as_object(const std::optional<JsonObject>& attributes) {
  if (!attributes) return std::nullopt;
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [key, value] : *attributes) object[key] = value;
  return object;
}

// After a successful write: the page hears of it, then the client gets its answer.
ToolAnswer written(const McpHandler& handler, const nlohmann::json& answer) {
  // Reached only after the data layer has reported success; the callers return before this on a
  // failed write, so the page isn't told about a change that did not happen.
  announce_change(handler);
  return json_result(answer);
}

// The first valuation's rate into the base currency, found before the write begins so that a fetch holds
// no lock: as stored, else today's from the rate service; never a guess.
platform::Result<std::string> first_valuation_rate(const McpHandler& handler,
                                                   infra::db::Connection& connection,
                                                   const std::string& currency) {
  // The result has two layers: a failed query is passed on as an error, while a query that worked
  // but found no rate holds none and leads on to the fetch. Only the second case may ask the rate
  // service.
  auto stored = read_model::stored_rate_into_base(connection, currency);
  if (!stored) return fwd(stored);
  if (*stored) return std::move(**stored);
  const std::string base = read_model::get_base_currency(connection);
  const std::string missing = "No exchange rate from " + currency + " to " + base + " is stored";
  // live_rate is an empty function when the run has no rate service, and calling an empty
  // std::function throws, so this test must come before the call.
  if (!handler.state().live_rate) return platform::fail(missing);
  // The fetched text is returned as it comes. On failure the reason from the service is kept and
  // the missing pair is added as context, so the client learns both facts.
  return platform::with_context(handler.state().live_rate(currency, base),
                                missing + " and today's could not be fetched");
}

}  // namespace

// Writes one valuation and answers with its id and the amount worked out again from the arguments.
// With quantity "10", unit price "2.5" and exchange rate "1", quantity × unit price gives an
// amount of 25.
ToolAnswer upsert_snapshot(const McpHandler& handler, UpsertSnapshotArgs args) {
  auto connection = open_for_write(handler);
  if (!connection) return std::unexpected(connection.error());
  auto id = db::upsert_snapshot(
      *connection, db::UpsertSnapshotInput{args.asset_id, args.snapshot_date, args.amount, args.currency,
                                           args.exchange_rate, args.quantity, args.unit_price, args.note});
  // Must stay ahead of the parsing below, which dereferences each parsed text unchecked and relies
  // on the write having refused bad ones.
  if (!id) return internal_error(id.error().message());
  // The amount as stored: quantity × unit price (the write has checked both texts).
  const auto stored = model::valuation_amount(*platform::Decimal::parse(args.quantity),
                                              *platform::Decimal::parse(args.unit_price),
                                              *platform::Decimal::parse(args.exchange_rate));
  return written(handler, nlohmann::json{{"amount", stored->to_double()},
                                         {"assetId", args.asset_id},
                                         {"snapshotDate", args.snapshot_date},
                                         {"snapshotId", *id}});
}

// Checks run in a fixed order: write gate, category, nature, liquidity, risk, then the rate, and
// the row is written last. The first refusal is the answer, so a call with both an unknown
// category and a bad risk hears only of the category.
ToolAnswer create_asset(const McpHandler& handler, CreateAssetArgs args) {
  auto connection = open_for_write(handler);
  if (!connection) return std::unexpected(connection.error());
  auto category = read_model::get_category(*connection, args.category_id);
  if (!category) return internal_error(category.error().message());
  // An unknown category is a flagged tool failure whose message the client reads, whereas a query
  // that fails is a protocol error, as is a bad enumeration text.
  if (!*category) return tool_error("Category not found: " + args.category_id);
  auto nature = parse_nature(args.nature);
  if (!nature) return std::unexpected(nature.error());
  auto liquidity = parse_liquidity(args.liquidity);
  if (!liquidity) return std::unexpected(liquidity.error());
  auto risk = parse_risk(args.risk);
  if (!risk) return std::unexpected(risk.error());
  db::CreateAssetInput input{args.category_id,
                             args.name,
                             args.currency,
                             *nature,
                             *liquidity,
                             *risk,
                             args.initial_quantity,
                             args.initial_unit_price,
                             args.initial_market_value,
                             args.tags,
                             as_object(args.attributes),
                             std::nullopt};
  // The rate is looked up only for input that will write a first valuation, so an asset created
  // without one needs no rate and causes no fetch. The lookup must precede create_asset, because
  // the write takes the rate from the input.
  if (db::writes_first_valuation(input)) {
    auto rate = first_valuation_rate(handler, *connection, args.currency);
    // A missing rate ends the call before anything is written, so no asset is left behind without
    // its valuation.
    if (!rate) return tool_error(rate.error().full());
    input.first_valuation_rate = std::move(*rate);
  }
  auto id = db::create_asset(*connection, input);
  if (!id) return internal_error(id.error().message());
  return written(handler, nlohmann::json{{"assetId", *id}});
}

// Changes only what the call names: name, tags, attributes and status are each optional, and an
// argument left out travels on as none.
ToolAnswer update_asset(const McpHandler& handler, UpdateAssetArgs args) {
  auto connection = open_for_write(handler);
  if (!connection) return std::unexpected(connection.error());
  // Looked up first so that an unknown id gets a readable tool failure of its own instead of
  // depending on what the update reports.
  auto asset = read_model::get_asset(*connection, args.asset_id);
  if (!asset) return internal_error(asset.error().message());
  if (!*asset) return tool_error("Asset not found: " + args.asset_id);
  db::AssetChanges changes{args.name, args.tags, as_object(args.attributes), std::nullopt};
  // Status is the one change that needs parsing, so it starts as none and is set here; a refused
  // text ends the call before the update runs.
  if (args.status) {
    auto status = parse_status(*args.status);
    if (!status) return std::unexpected(status.error());
    changes.status = *status;
  }
  auto updated = db::update_asset(*connection, args.asset_id, changes);
  if (!updated) return internal_error(updated.error().message());
  // The success field carries the value the update returned, not a constant true.
  return written(handler, nlohmann::json{{"success", *updated}});
}

// Date and title are handed on unparsed; whatever the insert refuses comes back as an internal
// error with its text.
ToolAnswer add_life_event(const McpHandler& handler, AddLifeEventArgs args) {
  auto connection = open_for_write(handler);
  if (!connection) return std::unexpected(connection.error());
  auto id = db::insert_life_event(*connection,
                                  db::InsertLifeEventInput{args.event_date, args.title, args.description});
  if (!id) return internal_error(id.error().message());
  return written(handler, nlohmann::json{{"eventId", *id}});
}

// Goes through the write gate although it answers with data, so a run started without writing
// refuses it. It makes no change announcement.
ToolAnswer export_data(const McpHandler& handler) {
  auto connection = open_for_write(handler);
  if (!connection) return std::unexpected(connection.error());
  auto document = db::export_all_data(*connection);
  if (!document) return internal_error(document.error().message());
  // The document is already the finished text, so it bypasses json_result, which would encode it a
  // second time.
  return platform::mcp::ToolResult{std::move(*document), false};
}

}  // namespace zantel_lib::service::mcp::handler
