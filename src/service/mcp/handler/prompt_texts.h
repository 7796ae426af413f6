// The four prompt texts, with their values put in place. Used only by render_prompt (prompts.cpp).
#pragma once

#include <string>
#include <string_view>

namespace zantel_lib::service::mcp::handler::prompt_texts {

std::string portfolio_health();
std::string asset_performance(std::string_view asset_id);
// `deviation_lines`: two lines joined by one line feed.
std::string rebalance(std::string_view allocation_header, std::string_view deviation_lines);
std::string investment_report(std::string_view period, std::string_view chart_line);

}  // namespace zantel_lib::service::mcp::handler::prompt_texts
