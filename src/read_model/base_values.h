// The value of a position in the base currency: the one conversion the portfolio overview and every MCP
// figure (summary, positions, matrices, asset detail) make before adding values of different currencies.
// The rate of an asset is 1 in the base currency itself; else the rate stored with its newest valuation,
// when a valuation could take it (model::check_exchange_rate); else the stored rates into the base
// (get_exchange_rate, cross rates through the pivot); else 1. Reads only stored data, on the caller's
// connection; never writes.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "infra/db/sqlite.h"
#include "model/mcp_rows.h"
#include "platform/error/error.h"

namespace zantel_lib::read_model {

// Units of `base` per unit of the asset's currency, `newest` being the asset's newest valuation.
double base_rate(infra::db::Connection& connection, const model::AssetRow& asset, std::string_view base,
                 const std::optional<model::SnapshotRow>& newest);
// The rate a valuation could take, read from its stored text; none for a text the valuation rule
// refuses.
std::optional<double> valuation_rate(std::string_view text);
// The same as base_rate, given only valuation_rate of the asset's newest valuation (none without one).
double base_rate_at(infra::db::Connection& connection, const model::AssetRow& asset, std::string_view base,
                    std::optional<double> newest_rate);

// Sets the row's base market value and base cost basis at `rate`.
void set_base_values(model::AssetRow& asset, double rate);

// Converts every row into the stored base currency, reading each foreign asset's newest valuation.
platform::Result<void> convert_to_base(infra::db::Connection& connection, std::span<model::AssetRow> assets);

// A listing's rows converted, as an AI client reads them: their base values are never the amounts in
// the asset's own currency. A failed listing stays as it is.
platform::Result<std::vector<model::AssetRow>> in_base(infra::db::Connection& connection,
                                                       platform::Result<std::vector<model::AssetRow>> listed);

}  // namespace zantel_lib::read_model
