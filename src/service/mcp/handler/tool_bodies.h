// The bodies of the 19 MCP tools, one function each, run by the tool catalogue's adapters once the
// arguments were read. A body leases a connection on the handler's database, answers a tool
// result (success, or a flagged failure the client reads) or a protocol error, and keeps nothing
// between calls. Run on the thread serving the request.
#pragma once

#include "platform/mcp/protocol.h"
#include "service/mcp/handler/args.h"

namespace zantel_lib::service::mcp::handler {

class McpHandler;

using ToolAnswer = platform::mcp::Answer<platform::mcp::ToolResult>;

ToolAnswer list_institutions(const McpHandler& handler);
ToolAnswer list_categories(const McpHandler& handler, ListCategoriesArgs args);
ToolAnswer list_assets(const McpHandler& handler, ListAssetsArgs args);
ToolAnswer get_latest_positions(const McpHandler& handler, GetLatestPositionsArgs args);
ToolAnswer get_asset_detail(const McpHandler& handler, AssetIdArgs args);
ToolAnswer get_asset_snapshots(const McpHandler& handler, GetAssetSnapshotsArgs args);
ToolAnswer get_asset_xirr(const McpHandler& handler, AssetIdArgs args);
ToolAnswer get_wealth_timeline(const McpHandler& handler, GetWealthTimelineArgs args);
ToolAnswer get_exchange_rate(const McpHandler& handler, GetExchangeRateArgs args);
ToolAnswer get_life_events(const McpHandler& handler, DateRangeArgs args);
ToolAnswer get_portfolio_summary(const McpHandler& handler);
ToolAnswer get_risk_matrix(const McpHandler& handler);
ToolAnswer get_liquidity_matrix(const McpHandler& handler);
ToolAnswer search_assets(const McpHandler& handler, SearchAssetsArgs args);
ToolAnswer upsert_snapshot(const McpHandler& handler, UpsertSnapshotArgs args);
ToolAnswer create_asset(const McpHandler& handler, CreateAssetArgs args);
ToolAnswer update_asset(const McpHandler& handler, UpdateAssetArgs args);
ToolAnswer add_life_event(const McpHandler& handler, AddLifeEventArgs args);
ToolAnswer export_data(const McpHandler& handler);

}  // namespace zantel_lib::service::mcp::handler
