// The wealth timeline of the UI (owned by the read model, read_model/wealth_timeline.h, which the MCP
// history shares) and an asset's XIRR. Read only; runs on the calling thread and connection.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "infra/db/sqlite.h"
#include "model/analysis.h"
#include "model/asset.h"
#include "model/snapshot.h"
#include "platform/decimal/decimal.h"
#include "platform/uuid/uuid.h"
#include "read_model/wealth_timeline.h"

namespace zantel_lib::service::analytics_service {

using read_model::decimal_or_zero;
using read_model::get_wealth_timeline;

// The annual rate of return of the cash flows a valuation history implies: a rise in quantity buys at the
// valuation's unit price, a fall sells, and the current market value is held today. Unrounded; none
// without valuations, with fewer than two flows or flows of one sign, or when the solver fails (logged as
// a warning) or does not converge. `snapshots` may come in any order.
std::optional<double> asset_xirr(const model::Asset& asset, std::span<const model::AssetSnapshot> snapshots);

// asset_xirr() of the stored asset and its valuations; none for an unknown asset. A failed read is an error.
platform::Result<std::optional<double>> calculate_asset_xirr(infra::db::Connection& connection,
                                                             const platform::uuid::Uuid& asset_id);

}  // namespace zantel_lib::service::analytics_service
