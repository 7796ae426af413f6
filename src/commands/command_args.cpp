/*
 * Builds the one message form that the JSON argument readers use for a refused value.
 */
#include "commands/command_args.h"

namespace zantel_lib::commands::args {

std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason) {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason);
}

}  // namespace zantel_lib::commands::args
