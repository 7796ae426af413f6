// The wealth timeline of the UI (net worth in the base currency on every date that has a valuation, each
// asset's latest value carried forward to later dates, summed in exact decimals) and an asset's XIRR.
// Read only; runs on the calling thread and connection.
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

namespace zantel_lib::service::analytics_service {

// The parsed decimal, or zero when the text did not parse.
platform::Decimal decimal_or_zero(const platform::Result<platform::Decimal>& parsed);

// One point per valuation date, oldest first. `asset_ids` absent means every asset; texts in it that are
// no UUID are dropped, so a list without one UUID gives an empty timeline. A liability counts negative.
// Rows with non-text columns or bad dates are skipped, bad amounts and rates count as 0. A failure to read
// the rows, or a value beyond the decimal range, is an error (never a shortened timeline).
platform::Result<std::vector<model::TimelinePoint>> get_wealth_timeline(
    infra::db::Connection& connection, const std::optional<std::vector<std::string>>& asset_ids);

// The annual rate of return of the cash flows a valuation history implies: a rise in quantity buys at the
// valuation's unit price, a fall sells, and the current market value is held today. Unrounded; none
// without valuations, with fewer than two flows or flows of one sign, or when the solver fails (logged as
// a warning) or does not converge. `snapshots` may come in any order.
std::optional<double> asset_xirr(const model::Asset& asset, std::span<const model::AssetSnapshot> snapshots);

// asset_xirr() of the stored asset and its valuations; none for an unknown asset. A failed read is an error.
platform::Result<std::optional<double>> calculate_asset_xirr(infra::db::Connection& connection,
                                                             const platform::uuid::Uuid& asset_id);

}  // namespace zantel_lib::service::analytics_service
