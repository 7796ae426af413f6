// Reading a call's arguments into its argument record. The reader follows the record mapping on the
// parsed object: keys in ascending byte order, unknown keys skipped, the first value of the wrong kind
// reported, then the first missing required field in declared order; messages carry no position.
// extract_args takes the arguments out of the call (a call is read at most once) and turns a reading
// failure into the -32602 error the client receives. Instantiated for the sixteen records of args.h;
// any thread.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "platform/error/error.h"
#include "platform/mcp/protocol.h"

namespace zantel_lib::service::mcp::handler {

// The record, or the reader's message; a value that is not an object fails naming "struct {Name}".
template <class T>
platform::Result<T> deserialize_args(const nlohmann::json& value);

// Tool form: no arguments read as {}; a failure is "failed to deserialize parameters: {}".
template <class T>
platform::mcp::Answer<T> extract_args(platform::mcp::ToolCall& call);

// Prompt form: a failure is "Failed to parse parameters: {}", or "Missing required parameters: {}" when
// the request carried no arguments (read as {}).
template <class T>
platform::mcp::Answer<T> extract_args(platform::mcp::PromptCall& call);

}  // namespace zantel_lib::service::mcp::handler
