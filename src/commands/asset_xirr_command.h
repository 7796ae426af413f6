// The asset XIRR command of the page: an asset's annual rate of return from the cash flows its valuation
// history implies (a rise in quantity buys, a fall sells, the current value is held today). Runs inside
// the command frame, in place on the thread of the page's calls; the flow builder is pure.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "commands/command_frame.h"
#include "model/asset.h"
#include "model/snapshot.h"
#include "platform/shell/app.h"

namespace zantel_lib::commands::asset_commands {

// The unrounded rate; none without valuations, with fewer than two flows or flows of one sign, or when
// the computation fails (logged as a warning) or does not converge. `snapshots` may come in any order.
std::optional<double> calculate_asset_xirr(const model::Asset& asset,
                                           std::span<const model::AssetSnapshot> snapshots);

// A number, or null for an unknown asset or no result; a malformed `id` gives the UUID parser's text.
Outcome get_asset_xirr(const platform::shell::AppHandle& app, const std::string& id);

}  // namespace zantel_lib::commands::asset_commands
