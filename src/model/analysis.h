// What the system derives from the stored data, in camelCase JSON: the portfolio overview with its
// cards and holdings, positions, the summary with its groups, the risk and liquidity matrices, the
// net-worth history and the UI's wealth timeline (snake_case). Output only; plain values, any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/decimal/decimal.h"
#include "platform/time/date.h"

namespace zantel_lib::model {

// Tag texts (nature, liquidity, risk, status) carry the MCP spellings ("VeryHigh"), copied from
// the asset rows.

struct SparklinePoint {
  std::string date;
  double net_worth = 0;

  friend bool operator==(const SparklinePoint&, const SparklinePoint&) = default;
};

struct InstitutionCard {
  std::string id;
  std::string name;
  std::string institution_type;  // the stored type text
  std::optional<std::string> icon;
  int64_t sort_order = 0;
  bool is_visible = true;
  uint64_t asset_count = 0;
  uint64_t archived_count = 0;
  double net_worth = 0;
  double pnl = 0;
  double pnl_pct = 0;
  std::optional<double> xirr;
  double allocation_pct = 0;
  int64_t stale_count = 0;
  std::vector<SparklinePoint> sparkline;

  friend bool operator==(const InstitutionCard&, const InstitutionCard&) = default;
};

struct CategoryRef {
  std::string id;
  std::string institution_id;
  std::string name;
  int64_t sort_order = 0;

  friend bool operator==(const CategoryRef&, const CategoryRef&) = default;
};

struct LatestPosition {
  std::string id;
  std::string name;
  std::string institution;
  std::string category;
  std::string full_path;
  std::string currency;
  double quantity = 0;
  double unit_price = 0;
  double market_value = 0;
  double base_market_value = 0;
  double portfolio_allocation_pct = 0;
  double adjusted_cost_basis = 0;
  double adjusted_cost_basis_base = 0;
  double absolute_pnl = 0;
  double absolute_pnl_pct = 0;
  double average_cost_per_share = 0;
  std::optional<double> xirr;
  std::string nature;
  std::string liquidity;
  std::string risk;
  std::vector<std::string> tags;
  std::string latest_snapshot_date;
  int64_t latest_snapshot_age = -1;  // whole days; -1 when unknown
  std::optional<std::string> previous_snapshot_date;
  std::optional<double> previous_market_value;
  std::optional<double> period_change;
  std::optional<double> period_change_pct;
  std::optional<std::string> ticker_symbol;
  std::optional<std::string> maturity_date;
  std::optional<double> interest_rate;

  friend bool operator==(const LatestPosition&, const LatestPosition&) = default;
};

// One row of the overview's holdings: written as one flat object, the position's keys first.
struct Holding : LatestPosition {
  std::string institution_id;
  std::string category_id;
  std::string status;
  std::optional<std::string> latest_snapshot_time;

  friend bool operator==(const Holding&, const Holding&) = default;
};

struct NatureGroup {
  std::string nature;
  uint64_t count = 0;
  double total_value = 0;

  friend bool operator==(const NatureGroup&, const NatureGroup&) = default;
};

struct LiquidityGroup {
  std::string liquidity;
  uint64_t count = 0;
  double total_value = 0;

  friend bool operator==(const LiquidityGroup&, const LiquidityGroup&) = default;
};

struct RiskGroup {
  std::string risk;
  uint64_t count = 0;
  double total_value = 0;

  friend bool operator==(const RiskGroup&, const RiskGroup&) = default;
};

struct CurrencyGroup {
  std::string currency;
  uint64_t count = 0;
  double total_value = 0;

  friend bool operator==(const CurrencyGroup&, const CurrencyGroup&) = default;
};

struct PortfolioSummary {
  double total_assets = 0;
  double total_liabilities = 0;
  double net_worth = 0;
  std::vector<NatureGroup> by_nature;
  std::vector<LiquidityGroup> by_liquidity;
  std::vector<RiskGroup> by_risk;
  std::vector<CurrencyGroup> by_currency;
  std::optional<double> overall_xirr;  // none in the MCP summary, always set in the overview
  std::optional<std::string> latest_snapshot_time;

  friend bool operator==(const PortfolioSummary&, const PortfolioSummary&) = default;
};

struct PortfolioOverview {
  PortfolioSummary summary;
  std::vector<InstitutionCard> institutions;
  std::vector<Holding> holdings;
  std::vector<CategoryRef> categories;

  friend bool operator==(const PortfolioOverview&, const PortfolioOverview&) = default;
};

struct MatrixCell {
  uint64_t count = 0;
  double total_value = 0;
  double percentage = 0;

  friend bool operator==(const MatrixCell&, const MatrixCell&) = default;
};

struct RiskMatrix {
  MatrixCell low;
  MatrixCell medium;
  MatrixCell high;

  friend bool operator==(const RiskMatrix&, const RiskMatrix&) = default;
};

struct LiquidityMatrix {
  MatrixCell very_high;
  MatrixCell high;
  MatrixCell medium;
  MatrixCell low;

  friend bool operator==(const LiquidityMatrix&, const LiquidityMatrix&) = default;
};

struct NetWorthPoint {
  std::string date;
  double total_assets = 0;
  double total_liabilities = 0;
  double net_worth = 0;

  friend bool operator==(const NetWorthPoint&, const NetWorthPoint&) = default;
};

// A point of the UI's wealth timeline; the two amounts always hold the same value.
struct TimelinePoint {
  platform::time::Date date;
  platform::Decimal total_amount;
  platform::Decimal total_base_amount;

  friend bool operator==(const TimelinePoint&, const TimelinePoint&) = default;
};

}  // namespace zantel_lib::model
