/*
 * Turns asset rows into sorted positions, and valuation histories into dated cash flows and an
 * annual rate. A history is put in date order and fed to a walk that carries the running quantity
 * and the flows so far; finishing the walk adds the value held today and gives the flows up.
 * Building positions totals the allocation values first, because every share needs that total,
 * then fills one position per row and sorts them. Rates are not worked out there: they arrive
 * ready in the lookups.
 */
#include "read_model/positions.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <numeric>

#include "model/cash_flows.h"
#include "model/holding_rules.h"
#include "platform/decimal/float_text_sum.h"
#include "platform/text/number.h"
#include "platform/time/clock.h"
#include "read_model/rounding.h"

namespace zantel_lib::read_model {
namespace {

using platform::time::Date;

constexpr std::string_view kUnknown = "Unknown";

using platform::text::parse_double;

// Descending in IEEE 754 total order (a positive NaN first).
bool greater_total(double a, double b) {
  // A plain > treats a NaN as equivalent to every number, which breaks the ordering
  // std::stable_sort requires. The total order also ranks 0.0 ahead of -0.0.
  return std::strong_order(a, b) == std::strong_ordering::greater;
}

std::optional<std::string> string_attribute(const nlohmann::json& attributes, const char* key) {
  const auto it = attributes.find(key);
  if (it == attributes.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// A JSON number and a string holding one read alike, 3.5 or "3.5"; a missing key, null, a boolean
// or unparsable text gives none.
std::optional<double> number_attribute(const nlohmann::json& attributes, const char* key) {
  const auto it = attributes.find(key);
  if (it == attributes.end()) return std::nullopt;
  if (it->is_number()) return it->get<double>();
  if (it->is_string()) return parse_double(it->get_ref<const std::string&>());
  return std::nullopt;
}

// Dates compare as text, so the order is chronological only for zero-padded year-first dates such
// as 2024-03-09.
CashFlowWalk walk_in_date_order(std::span<const model::SnapshotRow> snapshots) {
  // Only pointers are sorted: the rows stay where they are.
  std::vector<const model::SnapshotRow*> ordered;
  for (const auto& s : snapshots) ordered.push_back(&s);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto* a, const auto* b) { return a->snapshot_date < b->snapshot_date; });
  CashFlowWalk walk;
  for (const auto* s : ordered) walk.add(*s);
  return walk;
}

}  // namespace

void CashFlowWalk::add(const model::SnapshotRow& s) {
  add(s.snapshot_date, s.quantity, s.unit_price);
}

void CashFlowWalk::add(std::string_view date_text, std::string_view quantity_text,
                       std::string_view unit_price_text) {
  ++valuations_;
  // Valuations after a bad date are still counted, so empty() stays false, but they make no flows.
  if (bad_date_) return;
  const double quantity = parse_double(quantity_text).value_or(0);
  // Most valuations keep the quantity: the price is read only for one that may make a flow.
  if (!model::beyond_quantity_threshold(quantity - previous_quantity_)) {
    // The small change is absorbed without a flow, so the next valuation is compared with this
    // quantity and not with the one at the last flow.
    previous_quantity_ = quantity;
    return;
  }
  const double unit_price = parse_double(unit_price_text).value_or(0);
  if (auto amount = model::valuation_flow(previous_quantity_, quantity, unit_price)) {
    // The date is parsed only once a flow exists, so an unreadable date on a valuation that makes
    // none does no harm. Otherwise the whole history is given up, as a rate from part of its flows
    // would mislead.
    auto date = Date::parse(date_text);
    if (!date) {
      bad_date_ = true;
      flows_.clear();
      return;
    }
    flows_.push_back({*date, *amount});
  }
  previous_quantity_ = quantity;
}

std::optional<std::vector<platform::xirr::CashFlow>> CashFlowWalk::finish(double current_value) && {
  if (bad_date_) return std::nullopt;
  if (auto held = model::held_value_flow(current_value, platform::time::today_local()))
    flows_.push_back(*held);
  // A member is not moved implicitly on return; the && qualifier makes callers give up the walk,
  // whose flows are gone afterwards.
  return std::move(flows_);
}

std::optional<double> xirr_of(CashFlowWalk walk, double current_value) {
  if (walk.empty()) return std::nullopt;
  const auto flows = std::move(walk).finish(current_value);
  if (!flows) return std::nullopt;
  // A failed calculation and one that finds no rate both come out as none.
  return model::rate_of_flows(*flows).value_or(std::nullopt);
}

std::optional<std::vector<platform::xirr::CashFlow>> xirr_cash_flows(
    std::span<const model::SnapshotRow> snapshots, double current_value) {
  return walk_in_date_order(snapshots).finish(current_value);
}

std::optional<double> calculate_xirr(std::span<const model::SnapshotRow> snapshots, double current_value) {
  return xirr_of(walk_in_date_order(snapshots), current_value);
}

std::vector<model::LatestPosition> build_position(std::span<const model::AssetRow> assets,
                                                  const PositionLookups& lookups) {
  platform::FloatTextSum sum;
  for (const auto& row : assets) sum.add(allocation_value(row));
  const double total = sum.value();
  // Read once, so that all ages count from the same day even if midnight passes during the loop.
  const auto today = platform::time::today_local();

  std::vector<model::LatestPosition> positions;
  positions.reserve(assets.size());
  for (const auto& row : assets) {
    model::LatestPosition p;
    p.id = row.id;
    p.name = row.name;
    p.institution = kUnknown;
    p.category = kUnknown;
    // The institution is reached through the category, so an unknown category leaves both names
    // Unknown.
    if (const auto category = lookups.categories.find(row.category_id);
        category != lookups.categories.end()) {
      p.category = category->second.name;
      if (const auto inst = lookups.institution_names.find(category->second.institution_id);
          inst != lookups.institution_names.end())
        p.institution = inst->second;
    }
    p.full_path = fmt::format("{} > {} > {}", p.institution, p.category, row.name);
    p.currency = row.currency;
    p.quantity = row.current_quantity;
    p.unit_price = row.current_unit_price;
    p.market_value = row.current_market_value;

    const double value = allocation_value(row);
    p.base_market_value = round2(value);
    // The share uses the unrounded value: 1 of 3 gives 33.33, so three such shares add up to
    // 99.99. A zero or negative total gives 0.
    p.portfolio_allocation_pct = total > 0 ? percent2(value, total) : 0;

    if (const auto latest = lookups.latest_dates.find(row.id); latest != lookups.latest_dates.end()) {
      p.latest_snapshot_date = latest->second;
    } else {
      p.latest_snapshot_date = row.latest_snapshot_time.value_or("");
    }
    if (!p.latest_snapshot_date.empty()) {
      // An unparsable date is still shown as text, but sets no age.
      if (const auto date = Date::parse(p.latest_snapshot_date)) p.latest_snapshot_age = today - *date;
    }

    p.adjusted_cost_basis = round2(row.adjusted_cost_basis);
    p.adjusted_cost_basis_base = round2(row.adjusted_cost_basis_base);
    p.average_cost_per_share =
        row.current_quantity > 0 ? round2(row.adjusted_cost_basis / row.current_quantity) : 0;
    if (const auto x = lookups.xirr.find(row.id); x != lookups.xirr.end() && x->second)
      p.xirr = round4(*x->second);

    const double pnl = row.current_base_market_value - row.adjusted_cost_basis_base;
    p.absolute_pnl = round2(pnl);
    // Dividing by the absolute basis keeps the sign of the gain: a value of 50 on a basis of -100
    // gains 150, or 150 per cent.
    p.absolute_pnl_pct =
        row.adjusted_cost_basis_base != 0 ? percent2(pnl, std::abs(row.adjusted_cost_basis_base)) : 0;

    p.nature = row.nature;
    p.liquidity = row.liquidity;
    p.risk = row.risk;
    p.tags = row.tags;
    if (row.attributes && row.attributes->is_object()) {
      p.ticker_symbol = string_attribute(*row.attributes, "ticker_symbol");
      p.maturity_date = string_attribute(*row.attributes, "maturity_date");
      p.interest_rate = number_attribute(*row.attributes, "interest_rate");
    }
    positions.push_back(std::move(p));
  }
  return sort_positions(std::move(positions), PositionSortKey::MarketValue);
}

std::vector<model::LatestPosition> sort_positions(std::vector<model::LatestPosition> positions,
                                                  PositionSortKey key) {
  // The places are sorted, and each position moved once into its own.
  using P = model::LatestPosition;
  std::vector<std::uint32_t> order(positions.size());
  std::iota(order.begin(), order.end(), 0);
  auto by = [&](auto less) {
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return less(positions[a], positions[b]); });
  };
  switch (key) {
    // Names compare byte by byte, so "Zeta" comes before "alpha".
    case PositionSortKey::Name:
      by([](const P& a, const P& b) { return a.name < b.name; });
      break;
    case PositionSortKey::MarketValue:
      by([](const P& a, const P& b) { return greater_total(a.base_market_value, b.base_market_value); });
      break;
    case PositionSortKey::Pnl:
      by([](const P& a, const P& b) { return greater_total(a.absolute_pnl, b.absolute_pnl); });
      break;
    case PositionSortKey::Xirr: {
      // Negative infinity ranks below every finite rate: 0.08, none and -0.5 come out as 0.08,
      // -0.5, none.
      static constexpr double kAbsent = -std::numeric_limits<double>::infinity();
      by([](const P& a, const P& b) {
        return greater_total(a.xirr.value_or(kAbsent), b.xirr.value_or(kAbsent));
      });
      break;
    }
    case PositionSortKey::Allocation:
      by([](const P& a, const P& b) {
        return greater_total(a.portfolio_allocation_pct, b.portfolio_allocation_pct);
      });
      break;
  }
  std::vector<P> sorted;
  sorted.reserve(positions.size());
  // Each index occurs once in the order, so no position is read after being moved from.
  for (const std::uint32_t at : order) sorted.push_back(std::move(positions[at]));
  return sorted;
}

}  // namespace zantel_lib::read_model
