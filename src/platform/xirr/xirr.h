// The money-weighted annual rate of return (XIRR) of dated cash flows: the rate r at which
// the sum of amount / (1 + r)^(days / 365) is zero, days counted from the earliest flow.
// Knows nothing of assets; pure computation, safe to call from any thread.
#pragma once

#include <span>

#include "platform/error/error.h"
#include "platform/time/date.h"

namespace zantel_lib::platform::xirr {

struct CashFlow {
  time::Date date;
  double amount = 0;  // negative: money put in; positive: money taken out or still held
};

// Newton's method from 0.1 (at most 50 steps, converged when a step moves the rate by less than
// 1e-10); when that fails, again from each of -0.99, -0.98, ..., 0.99 in turn. The flows may come
// in any order. Fails when no flow is positive or none negative, or when no start converges.
Result<double> xirr(std::span<const CashFlow> flows);

}  // namespace zantel_lib::platform::xirr
