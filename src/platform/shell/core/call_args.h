// Reading the arguments object of a call from the page, for both transports (the web bridge's request
// body, the window's script message). Our own JSON reader caps nesting and checks UTF-8, so a hostile
// text cannot exhaust the stack. Pure; any thread.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "platform/error/error.h"

namespace zantel_lib::platform::shell {

// Blank text reads as {}; anything else must be one JSON object. The error (the reader's text with
// its line and column, or the object rule) is the page's answer.
Result<nlohmann::json> read_call_args(std::string_view command, std::string_view text);

}  // namespace zantel_lib::platform::shell
