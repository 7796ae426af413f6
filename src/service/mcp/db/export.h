// The MCP export document: every institution, category, asset, valuation, life event and stored rate,
// with the base currency and the currency list, as the compact text of one JSON object (keys ascending
// at every level). Borrows the caller's connection; never writes.
#pragma once

#include <string>

#include "infra/db/sqlite.h"
#include "platform/error/error.h"

namespace zantel_lib::service::mcp::db {

platform::Result<std::string> export_all_data(infra::db::Connection& connection);

}  // namespace zantel_lib::service::mcp::db
