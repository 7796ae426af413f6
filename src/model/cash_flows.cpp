/*
 * Flows follow one sign rule throughout: money put in is negative, money taken out or still held
 * is positive.
 */
#include "model/cash_flows.h"

#include <algorithm>

#include "model/holding_rules.h"

namespace zantel_lib::model {

using platform::xirr::CashFlow;

std::optional<double> valuation_flow(double previous_quantity, double quantity, double unit_price) {
  const double change = quantity - previous_quantity;
  if (!beyond_quantity_threshold(change)) return std::nullopt;
  // Going from 10 to 15 units at 4 gives 4 * -5 = -20, and going back gives +20.
  return unit_price * -change;
}

std::optional<CashFlow> held_value_flow(double current_value, const platform::time::Date& today) {
  if (!beyond_quantity_threshold(current_value)) return std::nullopt;
  return CashFlow{today, current_value};
}

platform::Result<std::optional<double>> rate_of_flows(std::span<const CashFlow> flows) {
  if (flows.size() < 2) return std::nullopt;
  const bool paid_in = std::ranges::any_of(flows, [](const CashFlow& f) { return f.amount < 0; });
  const bool paid_out = std::ranges::any_of(flows, [](const CashFlow& f) { return f.amount > 0; });
  // With one sign only, no rate can bring the discounted sum to zero, so this answers none before
  // the solver runs.
  if (!paid_in || !paid_out) return std::nullopt;
  auto rate = platform::xirr::xirr(flows);
  if (!rate) return fwd(rate);
  return *rate;
}

}  // namespace zantel_lib::model
