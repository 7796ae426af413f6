// The portfolio overview behind the asset screens: the summary of the active assets, one card per
// institution with a weekly net-worth sparkline, one holding per asset and the category list. Built from
// stored data only, through the MCP data layer's queries; never fetches a rate and never writes. Runs on
// the caller's thread and connection.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "infra/db/sqlite.h"
#include "model/analysis.h"
#include "model/mcp_rows.h"
#include "platform/error/error.h"
#include "platform/text/text_map.h"
#include "platform/time/date.h"
#include "read_model/positions.h"

namespace zantel_lib::service::portfolio {

// Assets whose latest valuation is older than this many days (or unknown, or in the future) are stale.
inline constexpr std::int64_t kDefaultStaleDays = 14;

// The whole overview, or the message of the first list, rate or snapshot query that failed.
platform::Result<model::PortfolioOverview> compute_portfolio_overview(infra::db::Connection& connection,
                                                                      std::int64_t stale_days);

// Asset id to its row; the rows must outlive the map.
platform::text::TextMap<const model::AssetRow*> index_assets_by_id(std::span<const model::AssetRow> assets);

// Whole days from the "%Y-%m-%d" date `text` to `today` (negative for a later date); -1 when `text` is
// no such date.
std::int64_t days_since(std::string_view text, const platform::time::Date& today);

}  // namespace zantel_lib::service::portfolio
