// The portfolio overview command of the page: the overview of the active database, computed from stored
// data on the command's own connection. Read only; runs inside the command frame, in place on the thread
// of the page's calls.
#pragma once

#include "commands/outcome.h"
#include "model/analysis.h"
#include "platform/shell/core/app.h"

namespace zantel_lib::commands::asset_commands {

// The PortfolioOverview in its camelCase JSON form, with a stale threshold of 14 days; or the text of the
// query that failed. Never fetches a rate, never writes, emits nothing.
Answer<model::PortfolioOverview> get_portfolio_overview(const platform::shell::AppHandle& app);

}  // namespace zantel_lib::commands::asset_commands
