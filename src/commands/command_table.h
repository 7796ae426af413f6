// The command set of the page: the 49 commands with where each runs and how its arguments reach its
// body. The table is constant; find_command may be called from any thread.
#pragma once

#include <string_view>

#include "commands/outcome.h"

namespace zantel_lib::commands {

namespace args {
struct Call;
}

// sync: in the dispatcher, on the thread that delivers the call; async: a task on the async runtime;
// blocking: on the async runtime's blocking pool, for a body that waits (restarting the MCP server, an
// exchange-rate look-up), so that no worker sleeps.
enum class Runs { sync, async, blocking };

struct Command {
  std::string_view name;
  Runs runs;
  // Reads the arguments in table order and runs the body; an argument error is the outcome.
  Outcome (*invoke)(const args::Call& call);
};

// The command with exactly this name (case-sensitive), or nullptr.
const Command* find_command(std::string_view name);

}  // namespace zantel_lib::commands
