// The cash flows an asset's valuation history implies, and the annual rate (XIRR) they give: fed oldest
// first, a change of quantity beyond the threshold buys (money put in, negative) or sells (taken out) at
// that valuation's unit price, and a current value beyond the threshold is a final flow, held today.
// Pure; any thread.
#pragma once

#include <optional>
#include <span>

#include "platform/error/error.h"
#include "platform/time/date.h"
#include "platform/xirr/xirr.h"

namespace zantel_lib::model {

// The amount of the flow a valuation of `quantity` at `unit_price` makes after one of `previous_quantity`.
std::optional<double> valuation_flow(double previous_quantity, double quantity, double unit_price);

// The flow of the value still held, dated `today`.
std::optional<platform::xirr::CashFlow> held_value_flow(double current_value,
                                                        const platform::time::Date& today);

// None with fewer than two flows or flows of one sign; the solver's error when it finds no rate.
platform::Result<std::optional<double>> rate_of_flows(std::span<const platform::xirr::CashFlow> flows);

}  // namespace zantel_lib::model
