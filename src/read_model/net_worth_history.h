// The MCP side's wealth timeline: assets, liabilities and net worth on each valuation date of the assets a
// filter selects, each asset's latest valuation on or before that date carried forward in the base
// currency (the page's timeline, wealth_timeline.h, of each side), optionally thinned to the first date of
// each week or month. Borrows the caller's connection; never writes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "infra/db/sqlite.h"
#include "model/analysis.h"
#include "model/enums.h"
#include "platform/error/error.h"

namespace zantel_lib::read_model {

using infra::db::Connection;
using platform::Result;

struct NetWorthFilter {
  std::optional<std::string> category_id;
  std::optional<std::string> institution_id;
  std::optional<model::AssetNature> nature;
  std::optional<model::AssetLiquidity> liquidity;
  std::optional<model::AssetRisk> risk;
  std::optional<std::string> currency;
};

enum class NetWorthPeriod { Week, Month };

// Ascending by date; the dates outside from and to (inclusive, as text) are left out, but valuations
// before from still count. Granularity "weekly" or "monthly" thins the points, any other text keeps them
// all. The levels of the filter match every stored spelling that reads back as them.
Result<std::vector<model::NetWorthPoint>> get_net_worth_history(Connection& connection,
                                                                const std::optional<std::string>& from_date,
                                                                const std::optional<std::string>& to_date,
                                                                const std::optional<std::string>& granularity,
                                                                const std::optional<NetWorthFilter>& filter);

// Keeps the first point of each period, in the given order. A week is keyed by its Monday; a date that
// does not parse is a week of its own.
std::vector<model::NetWorthPoint> fold_net_worth_points(std::vector<model::NetWorthPoint> points,
                                                        NetWorthPeriod period);

}  // namespace zantel_lib::read_model
