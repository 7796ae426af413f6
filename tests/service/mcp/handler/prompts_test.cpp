/*
 * Checks the prompt texts that render_prompt produces from a prompt name and a map of string
 * arguments. Each test renders a prompt to one string, then compares chosen pieces of it: numbered
 * blocks, the last line, or a stretch between two markers. The table-driven tests run one prompt
 * with several argument sets and expect only the lines that depend on them to change. Failures
 * come through the same string path, so an error message is compared just like a rendered text.
 */
#include "service/mcp/handler/prompts.h"

#include <gtest/gtest.h>

#include <string>

namespace zantel_lib::service::mcp::handler {
namespace {

// Folds success and failure into one string, so one EXPECT_EQ covers either and a mismatch prints
// the error message instead of reading an absent result.
std::string rendered(std::string_view name, const PromptArguments& arguments = {}) {
  auto r = render_prompt(name, arguments);
  return r ? r->text : "failure: " + r.error();
}

// Block `n` (from 1) of a text whose blocks are separated by one empty line.
std::string block(const std::string& text, int n) {
  // The text must hold at least `n` blocks. A search that finds no separator gives npos, and npos
  // + 2 wraps round to 1, so a larger `n` would return text from near the front.
  std::size_t from = 0;
  for (int i = 1; i < n; ++i) from = text.find("\n\n", from) + 2;
  // For "a\n\nb\n\nc" and n = 2 the loop sets from to 3, the next separator is at 4, and substr(3,
  // 1) gives "b". In the last block the search gives npos, and substr cuts the huge count down to
  // the end of the text.
  return text.substr(from, text.find("\n\n", from) - from);
}

TEST(McpPrompts, PortfolioHealthIsOneFixedText) {
  const std::string t = rendered("analyze_portfolio_health", {{"anything", "ignored"}});
  // The size is in bytes and pins the whole text, so an edit in a block not compared below still
  // fails if it changes the length.
  EXPECT_EQ(t.size(), 1691u);
  EXPECT_EQ(block(t, 1), "Please analyze the health of my investment portfolio. Follow these steps:");
  EXPECT_EQ(block(t, 8),
            "**Asset/Liability Ratio**\n- Total assets vs total liabilities\n- Net worth situation\n"
            "- Whether the debt ratio is within a safe range");
  // Taking what follows the last newline also shows that the text has no trailing newline, since
  // that would leave nothing to compare.
  EXPECT_EQ(t.substr(t.rfind('\n') + 1),
            "- Explicitly point out any anomalies (e.g., stale data, negative assets)");
  EXPECT_EQ(t, rendered("analyze_portfolio_health"));
}

TEST(McpPrompts, AssetPerformanceQuotesTheIdAsReceived) {
  EXPECT_EQ(block(rendered("analyze_asset_performance", {{"assetId", "abc"}}), 1),
            "Please analyze the investment performance of the asset with ID \"abc\".");
  // An id that is present but empty is quoted like any other; only a missing key is an error, as
  // the last check shows.
  const std::string empty = rendered("analyze_asset_performance", {{"assetId", ""}});
  EXPECT_EQ(block(empty, 1), "Please analyze the investment performance of the asset with ID \"\".");
  EXPECT_EQ(block(empty, 12),
            "### Important Rules\n- Distinguish between \"absolute P&L (adjusted cost basis method)\" and "
            "\"annualized return (XIRR)\"\n- All amounts should include currency information\n"
            "- The analysis is based on zantel snapshot data; state the data as-of date");
  EXPECT_EQ(rendered("analyze_asset_performance"), "failure: Missing required argument: assetId");
}

TEST(McpPrompts, RebalanceHeaderAndDeviationLines) {
  const std::string deviation =
      "**Deviation Calculation**\n- Deviation of current allocation vs target allocation\n"
      "- Deviation percentage of each category";
  const std::string assess =
      "**Deviation Calculation**\n- Assess the reasonableness of the current allocation\n"
      "- Identify areas of over-concentration or insufficient diversification";
  // Arrays nested 200 deep are valid JSON, yet the table expects them back exactly as sent, while
  // the shallow objects come back indented with sorted keys and 2.50 as 2.5.
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  struct Case {
    PromptArguments arguments;
    std::string header;
    // A reference, so the two block texts must be declared before the table and outlive it.
    const std::string& deviation_block;
  } cases[] = {
      {{},
       "(No target allocation specified; please provide suggestions based on common asset allocation "
       "principles.)",
       assess},
      {{{"targetAllocation", R"({"stock": 0.6, "bond": 0.4})"}},
       "Target allocation: {\n  \"bond\": 0.4,\n  \"stock\": 0.6\n}",
       deviation},
      {{{"targetAllocation", R"({"a":{},"b":[],"c":[1,2.50,"x"]})"}},
       "Target allocation: {\n  \"a\": {},\n  \"b\": [],\n  \"c\": [\n    1,\n    2.5,\n    \"x\"\n  ]\n}",
       deviation},
      {{{"targetAllocation", "60/40"}}, "Target allocation: 60/40", deviation},
      {{{"targetAllocation", "{\"stock\": 0.6,}"}}, "Target allocation: {\"stock\": 0.6,}", deviation},
      {{{"targetAllocation", ""}}, "Target allocation: ", deviation},
      {{{"targetAllocation", deep}}, "Target allocation: " + deep, deviation},
  };
  for (const auto& c : cases) {
    const std::string t = rendered("rebalance_suggestion", c.arguments);
    EXPECT_EQ(block(t, 1), "Please analyze my asset allocation and provide rebalancing suggestions.");
    // Cuts at the steps heading first and then skips the opening sentence, so whatever stands
    // between the two must equal the header, with no extra block.
    EXPECT_EQ(t.substr(0, t.find("\n\n## Analysis Steps")).substr(t.find("\n\n") + 2), c.header);
    EXPECT_NE(t.find("\n\n" + c.deviation_block + "\n\n**Rebalancing Suggestions**"), std::string::npos)
        << c.header;
    EXPECT_EQ(t.substr(t.rfind('\n') + 1), "- Attach currency information to all amounts");
  }
}

TEST(McpPrompts, InvestmentReportPeriodAndChartLine) {
  const std::string charts =
      "The report should include chart data descriptions (e.g., tabular data, so the AI can present trends "
      "as text).";
  const std::string plain = "Present the report in plain text and tables.";
  // Charts are dropped for the exact text "false" alone: "False", " false" and the empty text keep
  // them. The period is copied unchecked, as "fortnightly" shows, and is "quarterly" when absent.
  struct Case {
    PromptArguments arguments;
    const char* period;
    const std::string& chart_line;
  } cases[] = {
      {{}, "quarterly", charts},
      {{{"includeCharts", "false"}}, "quarterly", plain},
      {{{"includeCharts", "False"}}, "quarterly", charts},
      {{{"includeCharts", "true"}}, "quarterly", charts},
      {{{"includeCharts", ""}}, "quarterly", charts},
      {{{"includeCharts", " false"}}, "quarterly", charts},
      {{{"period", "weekly"}}, "weekly", charts},
      {{{"period", "fortnightly"}, {"includeCharts", "false"}}, "fortnightly", plain},
  };
  for (const auto& c : cases) {
    const std::string t = rendered("generate_investment_report", c.arguments);
    EXPECT_EQ(block(t, 1), std::string("Please generate a ") + c.period + " investment review report.");
    EXPECT_EQ(block(t, 2), c.chart_line);
    // A hex escape takes in as many hex digits as follow it, so the space after the last one is
    // what ends it.
    EXPECT_EQ(block(t, 7), std::string("## \xF0\x9F\x93\x8A Investment Review Report (") + c.period + ")");
    EXPECT_EQ(block(t, 9),
              "### 2. Asset Performance Ranking\n| Rank | Asset Name | Market Value | P&L | P&L% | XIRR |\n"
              "|------|-----------|--------------|-----|------|------|\n"
              "| ...  | ...       | ...          | ... | ...  | ...  |");
    EXPECT_EQ(t.substr(t.rfind('\n') + 1), "- Present returns as both absolute percentages and XIRR");
  }
}

TEST(McpPrompts, UnknownNamesAndTheBodiesErrors) {
  EXPECT_EQ(rendered("Analyze_portfolio_health"), "failure: Unknown prompt: Analyze_portfolio_health");
  // Calling the body directly must give the same text as going through render_prompt by name.
  auto body = generate_investment_report({});
  ASSERT_TRUE(body);
  EXPECT_EQ(body->text, rendered("generate_investment_report"));
}

}  // namespace
}  // namespace zantel_lib::service::mcp::handler
