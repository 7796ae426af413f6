/*
 * Builds the table of prompts the server offers, pairing each name and description with the
 * function that answers it. The advertised arguments come from the same record type that the
 * adapter later extracts, so the two stay in step. A call reaches its body through an adapter,
 * which stops at the first extraction error.
 */
#include "service/mcp/handler/prompt_catalogue.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "service/mcp/handler/extract_args.h"
#include "service/mcp/handler/prompts.h"
#include "service/mcp/handler/schemas.h"

namespace zantel_lib::service::mcp::handler {

namespace {

namespace rpc = platform::mcp;

// One argument per property of the record's root schema, in the schema's (byte) order.
template <class Args>
std::vector<rpc::PromptArgument> arguments_of() {
  const nlohmann::json& root = root_argument_schema<Args>();
  // A schema without a "required" list yields an empty array, which makes every argument optional.
  const auto required = root.value("required", nlohmann::json::array());
  std::vector<rpc::PromptArgument> out;
  for (const auto& [name, property] : root.at("properties").items()) {
    out.push_back({name, property.value("description", ""),
                   std::find(required.begin(), required.end(), name) != required.end()});
  }
  return out;
}

// The body is a template argument, so each instantiation is a plain function whose address the
// router can hold. The body receives the record by move and never runs when extraction fails.
template <class Args, PromptAnswer (*Body)(Args)>
PromptAnswer adapter(rpc::PromptCall& call) {
  auto args = extract_args<Args>(call);
  if (!args) return std::unexpected(std::move(args.error()));
  return Body(std::move(*args));
}

// For bodies without parameters; arguments sent anyway are neither read nor refused.
template <PromptAnswer (*Body)()>
PromptAnswer adapter(rpc::PromptCall&) {
  return Body();
}

rpc::PromptRouter build_prompt_router() {
  rpc::PromptRouter r;
  // Takes no arguments, so it passes nullopt where the others pass a list.
  r.add({"analyze_portfolio_health",
         "Analyze portfolio health (asset/liability ratio, liquidity coverage, risk exposure, currency "
         "diversification, returns)",
         std::nullopt},
        &adapter<analyze_portfolio_health>);
  // The record is named twice, for the advertised list and for the adapter; both must change
  // together.
  r.add({"analyze_asset_performance",
         "Analyze the performance of a single asset (P&L, XIRR, price trend, cost comparison)",
         arguments_of<AnalyzeAssetPerformancePromptArgs>()},
        &adapter<AnalyzeAssetPerformancePromptArgs, analyze_asset_performance>);
  r.add({"rebalance_suggestion",
         "Provide asset rebalancing suggestions (current vs target allocation comparison, deviation "
         "calculation, rebalancing priorities)",
         arguments_of<RebalanceSuggestionPromptArgs>()},
        &adapter<RebalanceSuggestionPromptArgs, rebalance_suggestion>);
  r.add({"generate_investment_report",
         "Generate a structured investment review report (Markdown format, covering net worth changes, "
         "performance rankings, return attribution, allocation changes, etc.)",
         arguments_of<GenerateInvestmentReportPromptArgs>()},
        &adapter<GenerateInvestmentReportPromptArgs, generate_investment_report>);
  return r;
}

}  // namespace

const rpc::PromptRouter& prompt_router() {
  // Built on the first call, which the language makes safe across threads, and then shared by
  // reference for the rest of the run.
  static const rpc::PromptRouter router = build_prompt_router();
  return router;
}

}  // namespace zantel_lib::service::mcp::handler
