// Reading the arguments object of a call from the page, for both transports (the web bridge's request
// body, the window's script message). The text is checked once and kept as it came: the generic value
// is read from it only when a command asks for it, and a command may read a member straight out of the
// text instead (a whole backup document, which then never becomes a tree). Our own JSON reader caps
// nesting and checks UTF-8, so a hostile text cannot exhaust the stack. Pure; any thread.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/error/error.h"
#include "platform/shell/core/invocation.h"

namespace zantel_lib::platform::shell {

// Blank text reads as {}; anything else must be one JSON object. The error (the reader's text with
// its line and column, or the object rule) is the page's answer.
Result<CheckedArgs> read_call_args(std::string_view command, std::string_view text);

// The generic value of a text read_call_args accepted.
nlohmann::json call_args_value(std::string_view text);

// Member `key` of an accepted text, its escapes decoded in place in `text` (so a whole document needs no
// buffer of its own): a view into `text`, whose bytes are then no longer the arguments. None when the
// object has no such member or its last one (the one the generic value keeps) is no text; `text` then
// still reads as the same arguments.
std::optional<std::string_view> decode_call_args_text_member(std::string& text, std::string_view key);

}  // namespace zantel_lib::platform::shell
