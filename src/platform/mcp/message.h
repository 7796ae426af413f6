// The protocol core's transport-free entry: one JSON-RPC 2.0 message text in, the response text (or
// nothing, for notifications and for responses of the client) out, written compact. It answers
// initialize, ping, server/discover and completion/complete itself, refuses the methods the server
// does not offer with -32601, applies the protocol-version rules, and hands the rest to the session's
// ServerHandler. Stateless: the caller keeps the session's negotiated version and passes it back in.
// Any thread; concurrent calls on one handler are fine when the handler allows them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/mcp/server_handler.h"

namespace zantel_lib::platform::mcp {

struct MessageContext {
  // The version the session's initialize settled on, once there was one.
  std::optional<std::string> session_version;
  // The version the request itself names (the transport's protocol-version header); it takes
  // precedence over the session's and must be one of kSupportedVersions.
  std::optional<std::string> requested_version;
};

struct MessageOutcome {
  // The response text; none for a notification or a client's response.
  std::optional<std::string> response;
  // Set when the message was an initialize that was answered: the version for the session.
  std::optional<std::string> negotiated_version;
};

// Text that is not JSON, not UTF-8 or nested too deep is -32700 with the reader's message; a value
// that is not one JSON-RPC 2.0 object (a batch array included) is -32600 with id null; params without
// the shape a method needs are -32602 before the handler is asked.
MessageOutcome handle_message(const ServerHandler& handler, std::string_view text,
                              const MessageContext& context);

}  // namespace zantel_lib::platform::mcp
