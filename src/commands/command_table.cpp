/*
 * Builds the constant command array by expanding the included rows through a local COMMAND macro,
 * and finds a command in it by name. Each row turns into a function that passes the call to
 * with_args with that row's body and readers.
 */
#include "commands/command_table.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "commands/asset_commands.h"
#include "commands/asset_xirr_command.h"
#include "commands/command_args.h"
#include "commands/currency_commands.h"
#include "commands/data_commands.h"
#include "commands/life_event_commands.h"
#include "commands/mcp_commands.h"
#include "commands/portfolio_overview_command.h"
#include "commands/sandbox_commands.h"
#include "commands/settings_commands.h"
#include "commands/snapshot_commands.h"
#include "commands/timeline_commands.h"
#include "commands/update_commands.h"
#include "commands/webdav_commands.h"
#include "model/asset_json.h"
#include "model/institution_json.h"
#include "model/life_event_json.h"
#include "model/settings_json.h"
#include "model/snapshot_json.h"
#include "model/valuation_input_json.h"

namespace zantel_lib::commands {

namespace {

using namespace args;

// The variadic part holds the body first, then its readers in reading order.
#define COMMAND(name, runs, ...) \
  Command{name, Runs::runs, [](const Call& call) -> Outcome { return with_args(call, __VA_ARGS__); }},

const std::array kCommands{
#include "commands/command_rows.def"
};

#undef COMMAND

// Adding or removing a row stops the build until this count is changed too.
static_assert(kCommands.size() == 49);

}  // namespace

const Command* find_command(std::string_view name) {
  const auto it = std::ranges::find(kCommands, name, &Command::name);
  return it == kCommands.end() ? nullptr : &*it;
}

}  // namespace zantel_lib::commands
