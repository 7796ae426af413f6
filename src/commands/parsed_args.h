// The arguments a body parses itself, after its connection is open: identifiers and dates sent as
// text. The fault is the parser's own description, or that description behind a
// prefix naming the argument ("Invalid asset_id: "). Pure functions; any thread.
#pragma once

#include <string_view>

#include "platform/error/error.h"
#include "platform/time/date.h"
#include "platform/uuid/uuid.h"

namespace zantel_lib::commands {

platform::Result<platform::uuid::Uuid> parse_id(std::string_view text, std::string_view prefix = {});
// "%Y-%m-%d" with nothing after the day.
platform::Result<platform::time::Date> parse_date(std::string_view text, std::string_view prefix = {});

}  // namespace zantel_lib::commands
