// The asset XIRR command of the page: an asset's annual rate of return (analytics_service) for its id.
// Runs inside the command frame, in place on the thread of the page's calls.
#pragma once

#include <optional>
#include <string>

#include "commands/outcome.h"
#include "platform/shell/core/app.h"

namespace zantel_lib::commands::asset_commands {

// A number, or null for an unknown asset or no result; a malformed `id` gives the UUID parser's text.
Answer<std::optional<double>> get_asset_xirr(const platform::shell::AppHandle& app, const std::string& id);

}  // namespace zantel_lib::commands::asset_commands
