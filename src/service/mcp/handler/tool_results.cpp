/*
 * Provides the common steps of the tool bodies: turning text into enum values, opening connections
 * and read transactions, and shaping failures. A step that can fail yields its value or a ready
 * protocol error, which a body can hand straight on. The two kinds of failure differ: an RpcError
 * answers the call with a protocol error, while tool_error builds an ordinary result flagged as
 * failed.
 */
#include "service/mcp/handler/tool_results.h"

#include <array>
#include <nlohmann/json.hpp>
#include <utility>

#include "service/mcp/db/connection.h"
#include "service/mcp/handler/mcp_handler.h"

namespace zantel_lib::service::mcp::handler {

namespace {

using platform::mcp::kInternalError;
using platform::mcp::kInvalidParams;
using platform::mcp::rpc_error;

constexpr std::string_view kWriteGate =
    "Write operations are disabled. Enable \"Allow write operations\" in zantel settings and restart the MCP "
    "service.";

// Matching is exact, including case: "active" gives "Invalid status: active". N must equal the
// number of rows, since a spare row would hold an empty spelling and accept empty text.
template <class E, std::size_t N>
ToolStep<E> parse_spelling(std::string_view text, std::string_view what,
                           const std::array<std::pair<std::string_view, E>, N>& spellings) {
  for (const auto& [spelling, value] : spellings) {
    if (text == spelling) return value;
  }
  return rpc_error(kInvalidParams, "Invalid " + std::string(what) + ": " + std::string(text));
}

}  // namespace

std::unexpected<platform::mcp::RpcError> internal_error(std::string text) {
  return rpc_error(kInternalError, std::move(text));
}

ToolAnswer tool_error(std::string_view message) {
  const nlohmann::json failure = {{"error", true}, {"message", std::string(message)}};
  // The message "x" becomes {"error":true,"message":"x"}; the trailing true is the failure flag on
  // the result itself.
  return platform::mcp::ToolResult{platform::json::to_text(failure), true};
}

ToolStep<model::AssetStatus> parse_status(std::string_view text) {
  using S = model::AssetStatus;
  static constexpr std::array<std::pair<std::string_view, S>, 3> spellings{
      {{"Active", S::Active}, {"Archived", S::Archived}, {"Hidden", S::Hidden}}};
  return parse_spelling(text, "status", spellings);
}

ToolStep<model::AssetNature> parse_nature(std::string_view text) {
  using N = model::AssetNature;
  static constexpr std::array<std::pair<std::string_view, N>, 2> spellings{
      {{"Asset", N::Asset}, {"Liability", N::Liability}}};
  return parse_spelling(text, "nature", spellings);
}

ToolStep<model::AssetLiquidity> parse_liquidity(std::string_view text) {
  using L = model::AssetLiquidity;
  // "VeryHigh" is one word here; "Very High" is refused.
  static constexpr std::array<std::pair<std::string_view, L>, 4> spellings{
      {{"VeryHigh", L::VeryHigh}, {"High", L::High}, {"Medium", L::Medium}, {"Low", L::Low}}};
  return parse_spelling(text, "liquidity", spellings);
}

ToolStep<model::AssetRisk> parse_risk(std::string_view text) {
  using R = model::AssetRisk;
  static constexpr std::array<std::pair<std::string_view, R>, 3> spellings{
      {{"Low", R::Low}, {"Medium", R::Medium}, {"High", R::High}}};
  return parse_spelling(text, "risk", spellings);
}

ToolStep<infra::db::ConnectionLease> open_call_connection(const McpHandler& handler) {
  auto connection = db::open_connection(handler.state());
  if (!connection) return internal_error(connection.error().message());
  return std::move(*connection);
}

// Opens the transaction on the caller's connection and takes no lease of its own.
ToolStep<infra::db::Transaction> begin_read(infra::db::Connection& connection) {
  auto scope = infra::db::Transaction::begin_read(connection);
  if (!scope) return internal_error(scope.error().message());
  return std::move(*scope);
}

ToolStep<infra::db::ConnectionLease> open_for_write(const McpHandler& handler) {
  // The gate comes before the connection, so a refused call leases none.
  if (!handler.state().allow_write) return rpc_error(kInvalidParams, std::string(kWriteGate));
  return open_call_connection(handler);
}

// Does not check that anything was written, so the caller must decide when a change is worth
// announcing. With no callback set it does nothing.
void announce_change(const McpHandler& handler) {
  if (handler.state().notify_change) handler.state().notify_change();
}

}  // namespace zantel_lib::service::mcp::handler
