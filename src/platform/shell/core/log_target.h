#pragma once
// The one log target of the shell and both its transports.
#include <string_view>

namespace zantel_lib::platform::shell {

inline constexpr std::string_view kLogTarget = "zantel_lib::platform::shell";

}  // namespace zantel_lib::platform::shell
