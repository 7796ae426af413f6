// The JSON form of the MCP server's status as get_mcp_status answers it: the descriptor by which the record
// codecs write it. Included only by the files that write it.
#pragma once

#include "commands/mcp_commands.h"
#include "platform/json/record.h"

namespace zantel_lib::platform::json {

template <>
struct Describe<commands::mcp_commands::McpStatus> {
  using T = commands::mcp_commands::McpStatus;
  static constexpr std::string_view name = "McpStatus";
  static constexpr Absent absent = Absent::Null;
  static inline const auto fields =
      std::make_tuple(required("running", &T::running), required("port", &T::port), optional("url", &T::url),
                      required("pid", &T::pid), required("allow_write", &T::allow_write));
};

}  // namespace zantel_lib::platform::json
