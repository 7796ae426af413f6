/*
 * Assembles the instruction texts an AI client receives for the prompts. One text is fixed; the
 * other three are cut where a value belongs, and join puts pieces and values together in list
 * order. The functions share no state and decide no defaults: the caller has settled those, and
 * whole lines such as the chart sentence arrive ready made. The texts call tools by their
 * registered names, so a tool renamed in tool_catalogue.cpp must be renamed here too, since the
 * compiler sees only text.
 */
#include "service/mcp/handler/prompt_texts.h"

namespace zantel_lib::service::mcp::handler::prompt_texts {

namespace {

// Appends the parts in order with no separator, so every space and line feed between them must be
// inside a part. The views are read only during the call and the returned string owns its bytes,
// so a temporary passed as a part need not outlive the call expression.
std::string join(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const auto p : parts) out += p;
  return out;
}

}  // namespace

std::string portfolio_health() {
  // In a raw literal the line breaks and any indentation are part of the prompt, so the text stays
  // at the left margin. It ends at the first closing parenthesis followed by ~ and a quote; the
  // parenthesis before that one, after "negative assets", is still text.
  return R"~(Please analyze the health of my investment portfolio. Follow these steps:

## Analysis Steps

### 1. Retrieve full position data
Use the get_latest_positions tool to get the latest holding snapshot of all active assets.

### 2. Retrieve the global portfolio overview
Use the get_portfolio_summary tool to get aggregate portfolio data.

### 3. Retrieve the risk matrix and liquidity matrix
Use the get_risk_matrix and get_liquidity_matrix tools to get the risk and liquidity distributions.

### 4. Comprehensive assessment

Perform a systematic analysis across the following dimensions:

**Asset/Liability Ratio**
- Total assets vs total liabilities
- Net worth situation
- Whether the debt ratio is within a safe range

**Liquidity Coverage**
- Asset distribution by liquidity class
- Whether highly liquid assets cover short-term funding needs (recommend at least 3-6 months of living expenses)
- Whether the share of illiquid assets is too high

**Risk Exposure Distribution**
- Allocation ratios of low/medium/high risk assets
- Whether they match personal risk tolerance
- Whether there is excessive concentration risk

**Currency Diversification**
- Asset share of each currency
- Foreign exchange risk exposure assessment
- Whether currency hedging should be considered

**Overall Returns**
- Overall portfolio performance
- P&L ranking of each asset
- Annualized return (XIRR) performance

### Important Rules
- All amounts must include currency and base currency information
- Use zantel's terminology: adjusted cost basis, quantity-driven, XIRR
- Analysis conclusions must cite data sources and the as-of date
- Explicitly point out any anomalies (e.g., stale data, negative assets))~";
}

std::string asset_performance(std::string_view asset_id) {
  // The quotes around the ID belong to the pieces on either side: the first piece ends with one
  // and the next begins with one. An asset_id of a1 reads: the asset with ID "a1".
  return join({R"~(Please analyze the investment performance of the asset with ID ")~", asset_id, R"~(".

## Analysis Steps

### 1. Retrieve asset details
Use the get_asset_detail tool to get detailed information about the asset, including cost, market value, and tags.

### 2. Retrieve snapshot history
Use the get_asset_snapshots tool to get the asset's historical snapshot series.

### 3. Calculate XIRR
Use the get_asset_xirr tool to calculate the asset's annualized internal rate of return.

### 4. Comprehensive analysis

Analyze across the following dimensions:

**Absolute P&L vs Annualized Return**
- Absolute P&L amount (adjusted cost basis method)
- P&L percentage
- Annualized internal rate of return (XIRR)
- Interpretation of both return metrics (which one is more appropriate in which situation)

**Price Trend vs Cost Comparison**
- Current unit price vs average cost per share
- Historical price trend analysis
- If the price is below cost, analyze whether it is normal fluctuation

**Quantity Changes and Cash Flow Analysis**
- Historical quantity changes
- Addition/redemption records
- Impact of cash flows on returns

**Share of and Contribution to the Total Portfolio**
- The asset's share of the portfolio
- Its contribution to total portfolio returns

### Important Rules
- Distinguish between "absolute P&L (adjusted cost basis method)" and "annualized return (XIRR)"
- All amounts should include currency information
- The analysis is based on zantel snapshot data; state the data as-of date)~"});
}

// The header forms a paragraph of its own before the steps, and the deviation lines become the
// list under Deviation Calculation.
std::string rebalance(std::string_view allocation_header, std::string_view deviation_lines) {
  // Each piece after a value opens with two line feeds, one to end the value's line and one for
  // the blank line. A value should therefore bring no line feed at its end, and deviation_lines
  // must carry its own "- " markers.
  return join({R"~(Please analyze my asset allocation and provide rebalancing suggestions.

)~",
               allocation_header, R"~(

## Analysis Steps

### 1. Retrieve position data
Use the get_latest_positions tool to get the latest holding snapshot of all assets.

### 2. Retrieve the risk matrix
Use the get_risk_matrix tool to get the risk distribution data.

### 3. Analyze the current allocation

Analyze across the following dimensions:

**Current Actual Allocation**
- Allocation ratios grouped by asset category/tags
- Allocation ratios grouped by risk level
- Allocation ratios grouped by liquidity
- Allocation ratios grouped by currency

**Deviation Calculation**
)~",
               deviation_lines, R"~(

**Rebalancing Suggestions**
- Rebalancing priority ranking
- Suggested specific actions (buy/sell)
- Expected rebalancing amounts

**Precautions**
- Consider transaction costs (taxes, fees)
- Suggestions for gradual adjustment (avoid large one-time changes)
- Market condition considerations

### Important Rules
- Analyze using zantel's multi-dimensional tag system
- Distinguish allocation strategies for assets and liabilities
- Attach currency information to all amounts)~"});
}

std::string investment_report(std::string_view period, std::string_view chart_line) {
  // The period goes in twice. With "quarterly" the opening reads "Please generate a quarterly
  // investment review report." and the heading ends in "Investment Review Report (quarterly)", its
  // parentheses coming from the pieces around the value. The escaped bytes stand in an ordinary
  // literal because a raw one would keep the backslashes as text; with no comma between them, the
  // compiler merges that literal and its two neighbours into a single part.
  return join({"Please generate a ", period, R"~( investment review report.

)~",
               chart_line,
               R"~(

## Analysis Steps

### 1. Retrieve global data
- Use get_portfolio_summary to get the portfolio overview
- Use get_latest_positions to get full position data
- Use get_wealth_timeline to get the timeline data
- Use get_life_events to get life events in the period

### 2. Generate a structured report

Generate the report using the following Markdown format:

## )~"
               "\xF0\x9F\x93\x8A"
               R"~( Investment Review Report ()~",
               period, R"~()

### 1. Net Worth Change Overview
- Net worth at the beginning of the period
- Net worth at the end of the period
- Change amount and percentage during the period
- Key points on the wealth timeline

### 2. Asset Performance Ranking
| Rank | Asset Name | Market Value | P&L | P&L% | XIRR |
|------|-----------|--------------|-----|------|------|
| ...  | ...       | ...          | ... | ...  | ...  |

### 3. Return Attribution Analysis
- Market fluctuation contribution (market value changes)
- Principal change contribution (additions/redemptions)
- Return source decomposition

### 4. Allocation Change Tracking
- Allocation ratio changes by risk level
- Allocation ratio changes by liquidity level
- Allocation ratio changes by currency
- Concentration changes

### 5. Key Events Review
- Major operations during the period
- Life event markers
- Market environment review

### 6. Next Steps and Recommendations
- Optimization suggestions based on the current allocation
- Risk warnings
- Key focus areas going forward

### Important Rules
- Label all data with the as-of date
- Calculate P&L using the adjusted cost basis method
- Present returns as both absolute percentages and XIRR)~"});
}

}  // namespace zantel_lib::service::mcp::handler::prompt_texts
