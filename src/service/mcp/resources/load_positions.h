// Loads what the positions need for a list of asset rows (institution and category names, each asset's
// latest valuation, XIRR and value in the base currency) and builds them. Borrows the caller's
// connection; never writes.
#pragma once

#include <vector>

#include "infra/db/sqlite.h"
#include "model/analysis.h"
#include "model/mcp_rows.h"
#include "platform/error/error.h"

namespace zantel_lib::service::mcp::resources {

// Highest base market value first; the first failing query's error.
platform::Result<std::vector<model::LatestPosition>> load_positions(infra::db::Connection& connection,
                                                                    std::vector<model::AssetRow> assets);

}  // namespace zantel_lib::service::mcp::resources
