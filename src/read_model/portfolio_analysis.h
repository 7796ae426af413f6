// The portfolio summary (totals, groups by nature, liquidity, risk and currency) and the risk and
// liquidity matrices over a list of asset rows the caller chose. Pure computations; any thread.
#pragma once

#include <span>

#include "model/analysis.h"
#include "model/mcp_rows.h"

namespace zantel_lib::read_model {

// `overall_xirr` is left absent.
model::PortfolioSummary compute_portfolio_summary(std::span<const model::AssetRow> assets);
model::RiskMatrix compute_risk_matrix(std::span<const model::AssetRow> assets);
model::LiquidityMatrix compute_liquidity_matrix(std::span<const model::AssetRow> assets);

}  // namespace zantel_lib::read_model
