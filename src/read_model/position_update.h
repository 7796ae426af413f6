// An asset's position derived from all its valuations: the one recomputation the page's valuation
// commands and the MCP writes run after storing a valuation, so either writer leaves the same quantity,
// price, value, cost basis, realised gain, money in and out and status. Runs on the caller's connection
// and thread, inside the caller's transaction when one is open.
#pragma once

#include "infra/db/sqlite.h"
#include "platform/error/error.h"
#include "platform/uuid/uuid.h"

namespace zantel_lib::read_model {

// Whether the status follows the position (archived when emptied, active again when holding, hidden left
// hidden) or stays as stored: a restored document already says each asset's status, which the user may
// have set against its position.
enum class StatusRule { derive, keep };

// Replays the asset's valuations oldest first and writes back only the position fields and the status
// `rule` gives. An unknown asset is no error and writes nothing.
platform::Result<void> recompute_asset_position(infra::db::Connection& connection,
                                                const platform::uuid::Uuid& asset_id,
                                                StatusRule rule = StatusRule::derive);

}  // namespace zantel_lib::read_model
