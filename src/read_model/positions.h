// Positions: one LatestPosition per asset row (names, path, allocation, cost basis, P&L, XIRR, the latest
// valuation's date and age, three attributes), and an asset's XIRR from the cash flows its valuations
// imply. Pure computations apart from reading today's local date; any thread.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/analysis.h"
#include "model/mcp_rows.h"
#include "platform/text/text_map.h"
#include "platform/xirr/xirr.h"

namespace zantel_lib::read_model {

enum class PositionSortKey { Name, MarketValue, Pnl, Xirr, Allocation };

struct PositionCategory {
  std::string name;
  std::string institution_id;
};

// Lookups by id that build_position reads.
struct PositionLookups {
  platform::text::TextMap<std::string> institution_names;
  platform::text::TextMap<PositionCategory> categories;
  // The date of each valued asset's newest valuation.
  platform::text::TextMap<std::string> latest_dates;
  platform::text::TextMap<std::optional<double>> xirr;
};

// The flows of a valuation history fed oldest first, one valuation at a time: a quantity change buys or
// sells at that valuation's unit price. Keeps the flows only, never the valuations.
class CashFlowWalk {
 public:
  void add(const model::SnapshotRow& snapshot);
  // The same from a valuation's date, quantity and unit price texts.
  void add(std::string_view date, std::string_view quantity, std::string_view unit_price);
  bool empty() const { return valuations_ == 0; }
  // The flows, and the current value held today. None when a flow-making date
  // did not parse.
  std::optional<std::vector<platform::xirr::CashFlow>> finish(double current_value) &&;

 private:
  std::vector<platform::xirr::CashFlow> flows_;
  double previous_quantity_ = 0;
  std::size_t valuations_ = 0;
  bool bad_date_ = false;
};

// The walk over `snapshots` taken in date order (stable).
std::optional<std::vector<platform::xirr::CashFlow>> xirr_cash_flows(
    std::span<const model::SnapshotRow> snapshots, double current_value);
// The annual rate of the walk's flows; none without valuations, with fewer than two flows, flows of one
// sign, or no solution.
std::optional<double> xirr_of(CashFlowWalk walk, double current_value);
// The same over `snapshots` taken in date order (stable).
std::optional<double> calculate_xirr(std::span<const model::SnapshotRow> snapshots, double current_value);

// Sorted by base market value, highest first (stable, IEEE total order).
std::vector<model::LatestPosition> build_position(std::span<const model::AssetRow> assets,
                                                  const PositionLookups& lookups);

// Stable; every key but Name descending, an absent XIRR last.
std::vector<model::LatestPosition> sort_positions(std::vector<model::LatestPosition> positions,
                                                  PositionSortKey key);

}  // namespace zantel_lib::read_model
