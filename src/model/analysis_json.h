// The JSON form of the derived answers (overview, positions, summary, matrices, histories, timeline): the
// descriptors by which the record codecs read and write them. Included only by the files that read or write
// JSON.
#pragma once

#include "model/analysis.h"
#include "platform/json/record.h"

namespace zantel_lib::platform::json {

// Each descriptor pairs a JSON key with a pointer to the member that holds its value. The key is a
// separate literal, so renaming a member leaves the JSON unchanged, while changing a literal
// changes what readers must look for. A member added to the struct stays out of the JSON until it
// is listed in `fields`.
template <>
struct Describe<model::SparklinePoint> {
  using T = model::SparklinePoint;
  static constexpr std::string_view name = "SparklinePoint";
  static constexpr Absent absent = Absent::Null;
  // `inline` lets several source files include this header without defining the tuple more than
  // once.
  static inline const auto fields =
      std::make_tuple(required("date", &T::date), required("netWorth", &T::net_worth));
};

// The sparkline is a vector of SparklinePoint, so its elements rely on the descriptor above.
template <>
struct Describe<model::InstitutionCard> {
  using T = model::InstitutionCard;
  static constexpr std::string_view name = "InstitutionCard";
  static constexpr Absent absent = Absent::Null;
  // `icon` and `xirr` are both std::optional members but go through different helpers, so the
  // member's type alone does not settle how a missing value is treated. Choose the helper with
  // care when adding a field.
  static inline const auto fields = std::make_tuple(
      required("id", &T::id), required("name", &T::name), required("institutionType", &T::institution_type),
      optional_omitted("icon", &T::icon), required("sortOrder", &T::sort_order),
      required("isVisible", &T::is_visible), required("assetCount", &T::asset_count),
      required("archivedCount", &T::archived_count), required("netWorth", &T::net_worth),
      required("pnl", &T::pnl), required("pnlPct", &T::pnl_pct), optional("xirr", &T::xirr),
      required("allocationPct", &T::allocation_pct), required("staleCount", &T::stale_count),
      required("sparkline", &T::sparkline));
};

// Holds the link from a category to its institution as a plain id. Nothing here checks that the
// institution is present in the same answer.
template <>
struct Describe<model::CategoryRef> {
  using T = model::CategoryRef;
  static constexpr std::string_view name = "CategoryRef";
  static constexpr Absent absent = Absent::Null;
  static inline const auto fields =
      std::make_tuple(required("id", &T::id), required("institutionId", &T::institution_id),
                      required("name", &T::name), required("sortOrder", &T::sort_order));
};

// Also the first part of every Holding: a key added, renamed or removed here changes the holdings
// of the overview as well.
template <>
struct Describe<model::LatestPosition> {
  using T = model::LatestPosition;
  static constexpr std::string_view name = "LatestPosition";
  static constexpr Absent absent = Absent::Null;
  // The three kinds of field matter here. latestSnapshotAge is required, so an unknown age is
  // carried as the number -1. The previous snapshot and the period change use `optional`, as does
  // xirr, while ticker, maturity date and interest rate use `optional_omitted`.
  static inline const auto fields = std::make_tuple(
      required("id", &T::id), required("name", &T::name), required("institution", &T::institution),
      required("category", &T::category), required("fullPath", &T::full_path),
      required("currency", &T::currency), required("quantity", &T::quantity),
      required("unitPrice", &T::unit_price), required("marketValue", &T::market_value),
      required("baseMarketValue", &T::base_market_value),
      required("portfolioAllocationPct", &T::portfolio_allocation_pct),
      required("adjustedCostBasis", &T::adjusted_cost_basis),
      required("adjustedCostBasisBase", &T::adjusted_cost_basis_base),
      required("absolutePnl", &T::absolute_pnl), required("absolutePnlPct", &T::absolute_pnl_pct),
      required("averageCostPerShare", &T::average_cost_per_share), optional("xirr", &T::xirr),
      required("nature", &T::nature), required("liquidity", &T::liquidity), required("risk", &T::risk),
      required("tags", &T::tags), required("latestSnapshotDate", &T::latest_snapshot_date),
      required("latestSnapshotAge", &T::latest_snapshot_age),
      optional("previousSnapshotDate", &T::previous_snapshot_date),
      optional("previousMarketValue", &T::previous_market_value), optional("periodChange", &T::period_change),
      optional("periodChangePct", &T::period_change_pct), optional_omitted("tickerSymbol", &T::ticker_symbol),
      optional_omitted("maturityDate", &T::maturity_date),
      optional_omitted("interestRate", &T::interest_rate));
};

// The position's fields, then the holding's own, all in one object.
template <>
struct Describe<model::Holding> {
  using T = model::Holding;
  static constexpr std::string_view name = "Holding";
  static constexpr Absent absent = Absent::Null;
  // Joins the two tuples, so the position's keys need no second list. Its member pointers belong
  // to LatestPosition and work on a Holding because that is its public base. The position's
  // descriptor must stay above this one, since its `fields` is read here, and the added keys must
  // differ from the position's, as they share one object.
  static inline const auto fields =
      std::tuple_cat(Describe<model::LatestPosition>::fields,
                     std::make_tuple(required("institutionId", &T::institution_id),
                                     required("categoryId", &T::category_id), required("status", &T::status),
                                     optional("latestSnapshotTime", &T::latest_snapshot_time)));
};

// The four group descriptors differ only in the key that names the group; "count" and "totalValue"
// are spelled alike, so a change to either belongs in all four.
template <>
struct Describe<model::NatureGroup> {
  using T = model::NatureGroup;
  static constexpr std::string_view name = "NatureGroup";
  static constexpr Absent absent = Absent::Null;
  static inline const auto fields = std::make_tuple(
      required("nature", &T::nature), required("count", &T::count), required("totalValue", &T::total_value));
};

// The group's key is the liquidity text itself, held as a string and not as an enum, so no
// spelling is converted here.
template <>
struct Describe<model::LiquidityGroup> {
  using T = model::LiquidityGroup;
  static constexpr std::string_view name = "LiquidityGroup";
  static constexpr Absent absent = Absent::Null;
  static inline const auto fields =
      std::make_tuple(required("liquidity", &T::liquidity), required("count", &T::count),
                      required("totalValue", &T::total_value));
};

// Describes one element of the summary's "byRisk" list; the fixed low, medium and high cells are
// RiskMatrix's.
template <>
struct Describe<model::RiskGroup> {
  using T = model::RiskGroup;
  static constexpr std::string_view name = "RiskGroup";
  static constexpr Absent absent = Absent::Null;
  static inline const auto fields = std::make_tuple(required("risk", &T::risk), required("count", &T::count),
                                                    required("totalValue", &T::total_value));
};

// Groups by the currency text; the total is a bare number, and nothing in the object says which
// currency it is expressed in.
template <>
struct Describe<model::CurrencyGroup> {
  using T = model::CurrencyGroup;
  static constexpr std::string_view name = "CurrencyGroup";
  static constexpr Absent absent = Absent::Null;
  static inline const auto fields =
      std::make_tuple(required("currency", &T::currency), required("count", &T::count),
                      required("totalValue", &T::total_value));
};

// Its four lists hold the group types described above, which keeps their descriptors declared
// before this one needs them.
template <>
struct Describe<model::PortfolioSummary> {
  using T = model::PortfolioSummary;
  static constexpr std::string_view name = "PortfolioSummary";
  static constexpr Absent absent = Absent::Null;
  // The group lists are required, so a summary without groups has empty lists and not missing
  // ones. overallXirr is optional because the MCP summary has none.
  static inline const auto fields = std::make_tuple(
      required("totalAssets", &T::total_assets), required("totalLiabilities", &T::total_liabilities),
      required("netWorth", &T::net_worth), required("byNature", &T::by_nature),
      required("byLiquidity", &T::by_liquidity), required("byRisk", &T::by_risk),
      required("byCurrency", &T::by_currency), optional("overallXirr", &T::overall_xirr),
      optional("latestSnapshotTime", &T::latest_snapshot_time));
};

// The outermost record: it nests the summary, the cards, the holdings and the categories, each
// through its own descriptor. A changed key in one of those therefore shows up in this answer too.
template <>
struct Describe<model::PortfolioOverview> {
  using T = model::PortfolioOverview;
  static constexpr std::string_view name = "PortfolioOverview";
  static constexpr Absent absent = Absent::Null;
  static inline const auto fields =
      std::make_tuple(required("summary", &T::summary), required("institutions", &T::institutions),
                      required("holdings", &T::holdings), required("categories", &T::categories));
};

// The shared cell of both matrices below, so a change of its keys reaches the risk and the
// liquidity answer alike.
template <>
struct Describe<model::MatrixCell> {
  using T = model::MatrixCell;
  static constexpr std::string_view name = "MatrixCell";
  static constexpr Absent absent = Absent::Null;
  static inline const auto fields =
      std::make_tuple(required("count", &T::count), required("totalValue", &T::total_value),
                      required("percentage", &T::percentage));
};

// A fixed object of three cells and not a list: a level without assets still appears, with the
// cell's zero defaults.
template <>
struct Describe<model::RiskMatrix> {
  using T = model::RiskMatrix;
  static constexpr std::string_view name = "RiskMatrix";
  static constexpr Absent absent = Absent::Null;
  static inline const auto fields =
      std::make_tuple(required("low", &T::low), required("medium", &T::medium), required("high", &T::high));
};

template <>
struct Describe<model::LiquidityMatrix> {
  using T = model::LiquidityMatrix;
  static constexpr std::string_view name = "LiquidityMatrix";
  static constexpr Absent absent = Absent::Null;
  // "very_high" is in snake_case, unlike the camelCase keys of most records here. It is also the
  // one level that RiskMatrix lacks.
  static inline const auto fields =
      std::make_tuple(required("very_high", &T::very_high), required("high", &T::high),
                      required("medium", &T::medium), required("low", &T::low));
};

// One dated point with assets, liabilities and net worth as separate numbers. SparklinePoint is
// the shorter form with the net worth only, under the same "date" and "netWorth" keys.
template <>
struct Describe<model::NetWorthPoint> {
  using T = model::NetWorthPoint;
  static constexpr std::string_view name = "NetWorthPoint";
  static constexpr Absent absent = Absent::Null;
  static inline const auto fields = std::make_tuple(
      required("date", &T::date), required("totalAssets", &T::total_assets),
      required("totalLiabilities", &T::total_liabilities), required("netWorth", &T::net_worth));
};

// Not the same type as kronbel's TimelinePoint, which is a pair of text and double. This one holds
// a Date and Decimals, so its codec must handle those two types besides plain strings and floats.
template <>
struct Describe<model::TimelinePoint> {
  using T = model::TimelinePoint;
  static constexpr std::string_view name = "TimelinePoint";
  static constexpr Absent absent = Absent::Null;
  // The keys are in snake_case, as the UI's timeline expects. Both amounts are written although
  // they hold the same value, so code that fills a point must set the two together.
  static inline const auto fields =
      std::make_tuple(required("date", &T::date), required("total_amount", &T::total_amount),
                      required("total_base_amount", &T::total_base_amount));
};

}  // namespace zantel_lib::platform::json
