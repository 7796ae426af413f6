// The wealth-timeline command of the page: net worth on every valuation date, optionally over a chosen
// list of assets. Read only; runs inside the command frame, in place on the thread of the page's calls.
// (The life-event commands of the same module are in life_event_commands.h.)
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "commands/outcome.h"
#include "model/analysis.h"
#include "platform/shell/core/app.h"

namespace zantel_lib::commands::timeline_commands {

using platform::shell::AppHandle;

// A JSON array of {"date", "total_amount", "total_base_amount"}, oldest first. `asset_ids` absent means
// every asset; ids that are no UUID are dropped, so a list without one gives an empty array.
Answer<std::vector<model::TimelinePoint>> get_wealth_timeline(
    const AppHandle& app, const std::optional<std::vector<std::string>>& asset_ids);

}  // namespace zantel_lib::commands::timeline_commands
