// What answers a command call, for the headers that declare command bodies; the frame that makes one is
// commands/command_frame.h.
#pragma once

#include <expected>
#include <string>

namespace zantel_lib::commands {

// The JSON text of the body's value, or the error text the page shows.
using Outcome = std::expected<std::string, std::string>;

}  // namespace zantel_lib::commands
