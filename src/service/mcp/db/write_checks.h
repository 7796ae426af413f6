// Checks on the values the MCP writes store, so the interface side can always read them back: dates as
// zero-padded "YYYY-MM-DD", decimal texts plain and within the exact-decimal range, floats finite.
// Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/error/error.h"

namespace zantel_lib::service::mcp::db {

platform::Result<void> check_date(std::string_view field, std::string_view text);
platform::Result<void> check_decimal_text(std::string_view field, std::string_view text);
// The float's plain text, when it is finite and fits the exact-decimal range.
platform::Result<std::string> decimal_text_of(std::string_view field, double value);

}  // namespace zantel_lib::service::mcp::db
