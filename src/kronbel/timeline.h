// kronbel's own net-worth timeline: one point per valuation date, the sum of every asset's latest value
// (amount x rate, negative for a liability) carried forward, in 64-bit floats. Reads with one query on
// the caller's connection and keeps nothing between calls.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "infra/db/sqlite.h"

namespace kronbel {

// (date text as stored, total).
using TimelinePoint = std::pair<std::string, double>;

// `asset_ids` absent: every asset counts; given: only those that parse as UUIDs (an empty or all-invalid
// list gives no points). Ids that are no UUID share the nil slot; unreadable amounts and rates count as
// 0. The error is the database layer's description.
std::expected<std::vector<TimelinePoint>, std::string> compute_timeline(
    zantel_lib::infra::db::Connection& connection, const std::optional<std::vector<std::string>>& asset_ids);

}  // namespace kronbel
