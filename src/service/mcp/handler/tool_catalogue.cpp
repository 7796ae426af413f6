/*
 * Binds each tool name to its description, its input schema and the function that runs it.
 * build_tool_router fills a router through the two add overloads, and each registers an adapter
 * generated for that one body. A call then goes from the router to the adapter, which reads the
 * arguments if the tool has a record, and on to the body. The bodies are template arguments, so
 * the adapters hold no state and the handler comes in with each call.
 */
#include "service/mcp/handler/tool_catalogue.h"

#include <nlohmann/json.hpp>

#include "service/mcp/handler/extract_args.h"
#include "service/mcp/handler/schemas.h"
#include "service/mcp/handler/tool_bodies.h"

namespace zantel_lib::service::mcp::handler {

namespace {

namespace rpc = platform::mcp;

// A tool with an argument record: a reading failure is the answer and the body does not run.
template <class Args, ToolAnswer (*Body)(const McpHandler&, Args)>
ToolAnswer adapter(const McpHandler& handler, rpc::ToolCall& call) {
  auto args = extract_args<Args>(call);
  if (!args) return std::unexpected(std::move(args.error()));
  // The record is moved on, so the body owns its arguments.
  return Body(handler, std::move(*args));
}

// A tool without one: whatever arguments came are left unread.
template <ToolAnswer (*Body)(const McpHandler&)>
ToolAnswer adapter(const McpHandler& handler, rpc::ToolCall&) {
  return Body(handler);
}

// The template arguments choose the overload: a record type followed by a body lands here, a body
// alone in the overload below. The body must take that same record or the call does not compile,
// so the published schema and the arguments the body receives come from one type.
template <class Args, ToolAnswer (*Body)(const McpHandler&, Args)>
void add(rpc::ToolRouter<McpHandler>& router, std::string_view name, std::string_view description) {
  // The name and description are views; the callers pass string literals, which last as long as
  // the process.
  router.add({name, description, input_schema<Args>()}, &adapter<Args, Body>);
}

template <ToolAnswer (*Body)(const McpHandler&)>
void add(rpc::ToolRouter<McpHandler>& router, std::string_view name, std::string_view description) {
  // Tools without a record all share this one schema document.
  router.add({name, description, empty_object_schema()}, &adapter<Body>);
}

// Each input_schema call made from here runs the schema check on first use, so one faulty record
// makes the whole build throw instead of dropping a single tool.
rpc::ToolRouter<McpHandler> build_tool_router() {
  rpc::ToolRouter<McpHandler> r;
  add<list_institutions>(r, "list_institutions", "List all financial institutions (level-1 accounts)");
  add<ListCategoriesArgs, list_categories>(r, "list_categories",
                                           "List asset categories under an institution (level-2 accounts)");
  add<ListAssetsArgs, list_assets>(r, "list_assets",
                                   "List assets with multi-dimensional filtering (by category, status, "
                                   "nature, liquidity, risk, currency)");
  // The client's model chooses by this text, and its wording steers the model here before the
  // narrower tools.
  add<GetLatestPositionsArgs, get_latest_positions>(
      r, "get_latest_positions",
      "[Core portfolio analysis tool] Get the latest snapshot of every active asset with full investment "
      "analytics. This is the preferred tool for AI portfolio analysis - a single call returns a "
      "whole-portfolio picture. Supports sorting, filtering, and historical trends.");
  add<AssetIdArgs, get_asset_detail>(
      r, "get_asset_detail",
      "Get detailed information about a single asset, including tags, extended "
      "attributes, adjusted cost basis, and average cost per share");
  add<GetAssetSnapshotsArgs, get_asset_snapshots>(
      r, "get_asset_snapshots",
      "Get the snapshot history of an asset (date, quantity, unit price, market value, exchange rate, note)");
  // AssetIdArgs also serves get_asset_detail, so a changed field alters both tools and the schema
  // they share.
  add<AssetIdArgs, get_asset_xirr>(r, "get_asset_xirr",
                                   "Calculate the annualized internal rate of return (XIRR) of a specific "
                                   "asset, reflecting true investment "
                                   "efficiency. Requires at least 2 snapshots with buy/sell activity.");
  add<GetWealthTimelineArgs, get_wealth_timeline>(
      r, "get_wealth_timeline",
      "Get net worth over time, with combined filtering by category, institution, nature, liquidity, risk, "
      "and currency");
  add<GetExchangeRateArgs, get_exchange_rate>(
      r, "get_exchange_rate",
      "Query an exchange rate. Returns the latest rate when the date parameter is omitted.");
  add<DateRangeArgs, get_life_events>(r, "get_life_events", "Get life event markers on the wealth timeline");
  add<get_portfolio_summary>(
      r, "get_portfolio_summary",
      "Get a global portfolio summary: total assets, total liabilities, net worth, and "
      "breakdowns by nature/liquidity/risk/currency");
  add<get_risk_matrix>(
      r, "get_risk_matrix",
      "Get risk penetration data: asset distribution grouped by risk level (low/medium/high)");
  add<get_liquidity_matrix>(
      r, "get_liquidity_matrix",
      "Get liquidity distribution data: asset distribution grouped by liquidity (very high/high/medium/low)");
  add<SearchAssetsArgs, search_assets>(r, "search_assets", "Search assets by keyword (matches name or tags)");
  // This and the next three tools change data. Their request for confirmation is only text for the
  // client, and they are registered just like the reading tools; open_for_write in
  // tool_results.cpp is the step that refuses when writing is disabled.
  add<UpsertSnapshotArgs, upsert_snapshot>(r, "upsert_snapshot",
                                           "Create or update an asset snapshot. Note: this operation "
                                           "modifies data and requires user confirmation.");
  add<CreateAssetArgs, create_asset>(
      r, "create_asset",
      "Create a new asset record. Note: this operation modifies data and requires user confirmation.");
  add<UpdateAssetArgs, update_asset>(
      r, "update_asset",
      "Update asset basic information (name, tags, extended attributes, status). "
      "Note: this operation modifies data and requires user confirmation.");
  add<AddLifeEventArgs, add_life_event>(
      r, "add_life_event",
      "Add a life event marker to the wealth timeline. Note: this operation "
      "modifies data and requires user confirmation.");
  add<export_data>(r, "export_data", "Export all data as JSON (for backup purposes)");
  return r;
}

}  // namespace

const rpc::ToolRouter<McpHandler>& tool_router() {
  // Built on the first call and not changed afterwards; if the build throws, the next call tries
  // again.
  static const rpc::ToolRouter<McpHandler> router = build_tool_router();
  return router;
}

}  // namespace zantel_lib::service::mcp::handler
