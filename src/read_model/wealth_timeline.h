// The wealth timeline: net worth in the base currency on every date that has a valuation, each asset's
// latest value (amount × the valuation's own rate) carried forward to later dates, summed in exact
// decimals. The one rule behind the page's timeline and the MCP net-worth history. Read only; runs on the
// calling thread and connection.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "infra/db/sqlite.h"
#include "model/analysis.h"
#include "model/mcp_rows.h"
#include "platform/decimal/decimal.h"
#include "platform/error/error.h"

namespace zantel_lib::read_model {

// The parsed decimal, or zero when the text did not parse.
platform::Decimal decimal_or_zero(const platform::Result<platform::Decimal>& parsed);

// One point per valuation date, oldest first. `asset_ids` absent means every asset; texts in it that are
// no UUID are dropped, so a list without one UUID gives an empty timeline. A liability counts negative.
// Rows with non-text columns or bad dates are skipped, bad amounts and rates count as 0. A failure to read
// the rows, or a value beyond the decimal range, is an error (never a shortened timeline).
platform::Result<std::vector<model::TimelinePoint>> get_wealth_timeline(
    infra::db::Connection& connection, const std::optional<std::vector<std::string>>& asset_ids);
// The timelines of several lists of asset ids (at most 32) from one read of the valuations: each the
// answer get_wealth_timeline gives for that list.
platform::Result<std::vector<std::vector<model::TimelinePoint>>> get_wealth_timelines(
    infra::db::Connection& connection, std::span<const std::vector<std::string>> selections);
// Which of a call's selections (bit i for the i-th) take a stored asset.
using AssetSelections = std::uint32_t;
// The same for `selections` selections (at most 32) that `select` makes of the stored assets, from one
// read of the assets, mapped as the asset lists map them (a row that cannot be mapped fails the call as
// it fails list_assets), and one of the valuations: each the answer for the list of the ids of the
// assets its bit takes.
platform::Result<std::vector<std::vector<model::TimelinePoint>>> get_wealth_timelines(
    infra::db::Connection& connection, std::size_t selections,
    const std::function<AssetSelections(const model::AssetRow&)>& select);

}  // namespace zantel_lib::read_model
