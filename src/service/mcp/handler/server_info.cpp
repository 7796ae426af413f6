/*
 * Fills the server information from constants by designated initializers, which must keep the
 * order in which ServerInfo declares its fields; the protocol version follows the platform's
 * default instead of being spelled out here.
 */
#include "service/mcp/handler/server_info.h"

namespace zantel_lib::service::mcp::handler {

platform::mcp::ServerInfo get_info() {
  return {
      .protocol_version = std::string(platform::mcp::kDefaultVersion),
      .prompts = true,
      .resources = true,
      .tools = true,
      .name = "zantel-mcp",
      .version = "0.2.0",
      .instructions =
          "zantel MCP service: a local-first AI analysis interface for personal wealth data. Provides "
          "portfolio analysis, wealth timeline, and risk/liquidity distribution tools and resources.",
  };
}

}  // namespace zantel_lib::service::mcp::handler
