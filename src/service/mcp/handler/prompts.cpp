/*
 * Turns a prompt name and its text arguments into the finished user message. The typed entry
 * points put the arguments they were given into a map, rendered passes it to render_prompt, and
 * that picks the text by name and has prompt_texts build it. Defaults are chosen by the absence of
 * a key, so the keys written by the entry points must match those looked up by the helpers.
 */
#include "service/mcp/handler/prompts.h"

#include <nlohmann/json.hpp>

#include "platform/json/record.h"
#include "service/mcp/handler/prompt_texts.h"

namespace zantel_lib::service::mcp::handler {

namespace {

namespace rpc = platform::mcp;

// The pointer leads into the caller's map and is valid while that entry lives. Null means not
// given; an argument given as empty text yields a pointer to an empty string.
const std::string* argument(const PromptArguments& arguments, const char* name) {
  const auto it = arguments.find(name);
  return it == arguments.end() ? nullptr : &it->second;
}

// A target allocation written back as pretty JSON (keys in byte order); text that is not JSON as a
// whole, or nests too deep for our reader, is used unchanged.
std::string allocation_text(const std::string& text) {
  // For example, {"b":1,"a":2} comes back indented with a before b, while 60/40 does not parse as
  // a whole and stays as typed.
  auto parsed = platform::json::from_text<nlohmann::json>(text);
  return parsed ? platform::json::write_value(*parsed, platform::json::Style::Pretty) : text;
}

std::string rebalance(const PromptArguments& arguments) {
  if (const std::string* target = argument(arguments, "targetAllocation")) {
    return prompt_texts::rebalance(
        "Target allocation: " + allocation_text(*target),
        "- Deviation of current allocation vs target allocation\n- Deviation percentage of each category");
  }
  return prompt_texts::rebalance(
      "(No target allocation specified; please provide suggestions based on common asset allocation "
      "principles.)",
      "- Assess the reasonableness of the current allocation\n"
      "- Identify areas of over-concentration or insufficient diversification");
}

std::string investment_report(const PromptArguments& arguments) {
  const std::string* period = argument(arguments, "period");
  const std::string* charts = argument(arguments, "includeCharts");
  // Only an absent period becomes "quarterly"; an empty one stays empty. Only the exact text
  // "false" drops the chart sentence, so "False" or "0" keeps it.
  return prompt_texts::investment_report(
      period ? std::string_view(*period) : "quarterly",
      charts && *charts == "false"
          ? "Present the report in plain text and tables."
          : "The report should include chart data descriptions (e.g., tabular data, so "
            "the AI can present trends as text).");
}

// Either failure of render_prompt becomes an internal protocol error that keeps its message.
PromptAnswer rendered(std::string_view name, const PromptArguments& arguments) {
  auto result = render_prompt(name, arguments);
  if (!result) return rpc::rpc_error(rpc::kInternalError, std::move(result.error()));
  return std::move(*result);
}

}  // namespace

std::expected<rpc::PromptResult, std::string> render_prompt(std::string_view name,
                                                            const PromptArguments& arguments) {
  if (name == "analyze_portfolio_health") return rpc::PromptResult{prompt_texts::portfolio_health()};
  if (name == "analyze_asset_performance") {
    const std::string* asset_id = argument(arguments, "assetId");
    // Tests presence only: an empty assetId passes.
    if (asset_id == nullptr) return std::unexpected("Missing required argument: assetId");
    return rpc::PromptResult{prompt_texts::asset_performance(*asset_id)};
  }
  if (name == "rebalance_suggestion") return rpc::PromptResult{rebalance(arguments)};
  if (name == "generate_investment_report") return rpc::PromptResult{investment_report(arguments)};
  return std::unexpected("Unknown prompt: " + std::string(name));
}

PromptAnswer analyze_portfolio_health() {
  return rendered("analyze_portfolio_health", {});
}

PromptAnswer analyze_asset_performance(AnalyzeAssetPerformancePromptArgs args) {
  return rendered("analyze_asset_performance", {{"assetId", std::move(args.asset_id)}});
}

PromptAnswer rebalance_suggestion(RebalanceSuggestionPromptArgs args) {
  PromptArguments map;
  // An absent option adds no key, and that is what selects the wording without a target.
  if (args.target_allocation) map.emplace("targetAllocation", std::move(*args.target_allocation));
  return rendered("rebalance_suggestion", map);
}

PromptAnswer generate_investment_report(GenerateInvestmentReportPromptArgs args) {
  PromptArguments map;
  if (args.period) map.emplace("period", std::move(*args.period));
  if (args.include_charts) map.emplace("includeCharts", std::move(*args.include_charts));
  return rendered("generate_investment_report", map);
}

}  // namespace zantel_lib::service::mcp::handler
