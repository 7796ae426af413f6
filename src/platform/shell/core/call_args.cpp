#include "platform/shell/core/call_args.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "platform/json/generic.h"
#include "platform/json/record.h"
#include "platform/json/text_reader.h"

namespace zantel_lib::platform::shell {

Result<nlohmann::json> read_call_args(std::string_view command, std::string_view text) {
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return nlohmann::json::object();
  auto args = json::from_text<nlohmann::json>(text);
  if (!args) return std::unexpected(args.error());
  if (!args->is_object())
    return fail(fmt::format("the arguments of command {} must be a JSON object", command));
  return args;
}

}  // namespace zantel_lib::platform::shell
