// Tools whose bodies are not built yet answer -32603 "Tool {name} is not available yet". A body that is
// built moves out of this file into its own.
#include <string_view>

#include "service/mcp/handler/tool_bodies.h"

namespace zantel_lib::service::mcp::handler {

namespace {

// The name is copied into a std::string because a literal and a string_view cannot be joined with
// +. For "export_data" the message reads "Tool export_data is not available yet".
ToolAnswer not_available(std::string_view tool) {
  return platform::mcp::rpc_error(platform::mcp::kInternalError,
                                  "Tool " + std::string(tool) + " is not available yet");
}

}  // namespace

ToolAnswer list_institutions(const McpHandler&) {
  return not_available("list_institutions");
}
ToolAnswer list_categories(const McpHandler&, ListCategoriesArgs) {
  return not_available("list_categories");
}
ToolAnswer list_assets(const McpHandler&, ListAssetsArgs) {
  return not_available("list_assets");
}
// The parameters are unnamed because nothing reads them: whatever history or sorting was asked
// for, the answer is the same error.
ToolAnswer get_latest_positions(const McpHandler&, GetLatestPositionsArgs) {
  return not_available("get_latest_positions");
}
ToolAnswer get_asset_detail(const McpHandler&, AssetIdArgs) {
  return not_available("get_asset_detail");
}
ToolAnswer get_asset_snapshots(const McpHandler&, GetAssetSnapshotsArgs) {
  return not_available("get_asset_snapshots");
}
// The name is a literal repeated by hand, not derived from the function, so a rename has to change
// both.
ToolAnswer get_asset_xirr(const McpHandler&, AssetIdArgs) {
  return not_available("get_asset_xirr");
}
ToolAnswer get_wealth_timeline(const McpHandler&, GetWealthTimelineArgs) {
  return not_available("get_wealth_timeline");
}
ToolAnswer get_exchange_rate(const McpHandler&, GetExchangeRateArgs) {
  return not_available("get_exchange_rate");
}
ToolAnswer get_life_events(const McpHandler&, DateRangeArgs) {
  return not_available("get_life_events");
}
// The handler is ignored as well, so no database connection is opened for this answer.
ToolAnswer get_portfolio_summary(const McpHandler&) {
  return not_available("get_portfolio_summary");
}
ToolAnswer get_risk_matrix(const McpHandler&) {
  return not_available("get_risk_matrix");
}
ToolAnswer get_liquidity_matrix(const McpHandler&) {
  return not_available("get_liquidity_matrix");
}
ToolAnswer search_assets(const McpHandler&, SearchAssetsArgs) {
  return not_available("search_assets");
}
// Nothing is stored and the write permission is not consulted; the caller gets the error whether
// or not writing is allowed.
ToolAnswer upsert_snapshot(const McpHandler&, UpsertSnapshotArgs) {
  return not_available("upsert_snapshot");
}
ToolAnswer create_asset(const McpHandler&, CreateAssetArgs) {
  return not_available("create_asset");
}
// The asset_id is not looked up, so an unknown asset gets this same error.
ToolAnswer update_asset(const McpHandler&, UpdateAssetArgs) {
  return not_available("update_asset");
}
ToolAnswer add_life_event(const McpHandler&, AddLifeEventArgs) {
  return not_available("add_life_event");
}
ToolAnswer export_data(const McpHandler&) {
  return not_available("export_data");
}

}  // namespace zantel_lib::service::mcp::handler
