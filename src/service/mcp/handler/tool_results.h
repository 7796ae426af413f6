// What every tool body shares: the connection of the call, the success answer (one text item of
// compact JSON), the flagged failure the client reads, the protocol errors, the enumeration texts of
// the arguments, the write gate and the change announcement after a write. Any thread.
#pragma once

#include <string>
#include <string_view>

#include "infra/db/connection_lease.h"
#include "infra/db/transaction.h"
#include "model/enums.h"
#include "platform/json/record.h"
#include "service/mcp/handler/tool_bodies.h"

namespace zantel_lib::service::mcp::handler {

template <class T>
using ToolStep = platform::mcp::Answer<T>;

// -32603 with the text unchanged.
std::unexpected<platform::mcp::RpcError> internal_error(std::string text);

// The value as compact JSON in its record form (generic values with their keys in byte order).
template <class T>
ToolAnswer json_result(const T& value) {
  return platform::mcp::ToolResult{platform::json::to_text(value), false};
}

// {"error":true,"message":...}, flagged as a failure.
ToolAnswer tool_error(std::string_view message);

// The MCP spellings, compared exactly; anything else is -32602 "Invalid {what}: {text}".
ToolStep<model::AssetStatus> parse_status(std::string_view text);
ToolStep<model::AssetNature> parse_nature(std::string_view text);
ToolStep<model::AssetLiquidity> parse_liquidity(std::string_view text);
ToolStep<model::AssetRisk> parse_risk(std::string_view text);

// Reads the optional nature, liquidity and risk texts into a filter's members of those names, in that
// order; the first refused text is the error.
template <class Filter>
std::optional<platform::mcp::RpcError> read_tag_filters(Filter& filter,
                                                        const std::optional<std::string>& nature,
                                                        const std::optional<std::string>& liquidity,
                                                        const std::optional<std::string>& risk) {
  if (nature) {
    auto value = parse_nature(*nature);
    if (!value) return value.error();
    filter.nature = *value;
  }
  if (liquidity) {
    auto value = parse_liquidity(*liquidity);
    if (!value) return value.error();
    filter.liquidity = *value;
  }
  if (risk) {
    auto value = parse_risk(*risk);
    if (!value) return value.error();
    filter.risk = *value;
  }
  return std::nullopt;
}

// The connection lent to the call on the run's database; a failure is -32603 with its text.
ToolStep<infra::db::ConnectionLease> open_call_connection(const McpHandler& handler);

// A read scope for a body that answers from several statements, so they all read one snapshot of the
// data; it ends unwritten. A failure is -32603 with its text.
ToolStep<infra::db::Transaction> begin_read(infra::db::Connection& connection);

// Refuses every write tool (and the export) with -32602 unless writing was allowed at start.
ToolStep<infra::db::ConnectionLease> open_for_write(const McpHandler& handler);

// "db://changed" from "mcp", when the run has an application to tell.
void announce_change(const McpHandler& handler);

}  // namespace zantel_lib::service::mcp::handler
