// The four MCP prompts: ready-made instructions that turn a few text arguments into one user message.
// They read no data. Each body builds the map of the arguments it was given and renders through
// render_prompt; prompt_catalogue.h lists them and routes prompts/get to them. Pure; any thread.
#pragma once

#include <expected>
#include <map>
#include <string>
#include <string_view>

#include "platform/mcp/protocol.h"
#include "service/mcp/handler/args.h"

namespace zantel_lib::service::mcp::handler {

using PromptAnswer = platform::mcp::Answer<platform::mcp::PromptResult>;
// Argument name to text, only the arguments that were given, as received.
using PromptArguments = std::map<std::string, std::string>;

// The rendered text of the prompt `name`; fails with "Unknown prompt: {}" or, for
// analyze_asset_performance without "assetId", "Missing required argument: assetId".
std::expected<platform::mcp::PromptResult, std::string> render_prompt(std::string_view name,
                                                                      const PromptArguments& arguments);

PromptAnswer analyze_portfolio_health();
PromptAnswer analyze_asset_performance(AnalyzeAssetPerformancePromptArgs args);
PromptAnswer rebalance_suggestion(RebalanceSuggestionPromptArgs args);
PromptAnswer generate_investment_report(GenerateInvestmentReportPromptArgs args);

}  // namespace zantel_lib::service::mcp::handler
