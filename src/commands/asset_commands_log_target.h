#pragma once
// The log target of the asset, institution and category commands.
#include <string_view>

namespace zantel_lib::commands::asset_commands {

inline constexpr std::string_view kLogTarget = "zantel_lib::commands::asset_commands";

}  // namespace zantel_lib::commands::asset_commands
