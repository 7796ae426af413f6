// An asset's position derived from all its valuations: the one recomputation the page's valuation
// commands and the MCP writes run after storing a valuation, so either writer leaves the same quantity,
// price, value, cost basis, realised gain, money in and out and status. Runs on the caller's connection
// and thread, inside the caller's transaction when one is open.
#pragma once

#include "infra/db/sqlite.h"
#include "platform/error/error.h"
#include "platform/uuid/uuid.h"

namespace zantel_lib::service::mcp::db {

// Replays the asset's valuations oldest first and writes back only the position fields and the status
// (archived when emptied, active again when holding, hidden left hidden). An unknown asset is no error
// and writes nothing.
platform::Result<void> recompute_asset_position(infra::db::Connection& connection,
                                                const platform::uuid::Uuid& asset_id);

}  // namespace zantel_lib::service::mcp::db
