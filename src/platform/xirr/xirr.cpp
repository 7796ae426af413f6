#include "platform/xirr/xirr.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace zantel_lib::platform::xirr {

namespace {

constexpr double kFirstGuess = 0.1;
constexpr double kTolerance = 1e-10;
constexpr int kMaxSteps = 50;
// The fallback guesses in hundredths, so that they are exact multiples rather than a drifting sum.
constexpr int kFallbackFirst = -99;
constexpr int kFallbackLast = 99;

struct Term {
  double years;  // since the earliest flow
  double amount;
};

// One Newton run; none when it leaves the domain (rate <= -1), meets a flat or non-finite
// function, or does not settle within kMaxSteps.
std::optional<double> newton_from(const std::vector<Term>& terms, double rate) {
  for (int step = 0; step < kMaxSteps; ++step) {
    if (!(rate > -1.0)) return std::nullopt;
    const double base = 1.0 + rate;
    double value = 0.0;
    double slope = 0.0;
    for (const Term& term : terms) {
      const double discounted = term.amount * std::pow(base, -term.years);
      value += discounted;
      slope -= term.years * discounted / base;
    }
    if (!std::isfinite(value) || !std::isfinite(slope) || slope == 0.0) return std::nullopt;
    const double next = rate - value / slope;
    if (!std::isfinite(next)) return std::nullopt;
    if (std::abs(next - rate) < kTolerance) {
      if (!(next > -1.0)) return std::nullopt;
      return next;
    }
    rate = next;
  }
  return std::nullopt;
}

}  // namespace

Result<double> xirr(std::span<const CashFlow> flows) {
  const bool has_inflow = std::ranges::any_of(flows, [](const CashFlow& f) { return f.amount > 0; });
  const bool has_outflow = std::ranges::any_of(flows, [](const CashFlow& f) { return f.amount < 0; });
  if (!has_inflow || !has_outflow) return fail("XIRR needs at least one positive and one negative cash flow");

  const time::Date earliest = std::ranges::min(flows, {}, &CashFlow::date).date;
  std::vector<Term> terms;
  terms.reserve(flows.size());
  for (const CashFlow& flow : flows) {
    terms.push_back({static_cast<double>(flow.date - earliest) / 365.0, flow.amount});
  }

  if (auto rate = newton_from(terms, kFirstGuess)) return *rate;
  for (int hundredths = kFallbackFirst; hundredths <= kFallbackLast; ++hundredths) {
    if (auto rate = newton_from(terms, hundredths / 100.0)) return *rate;
  }
  return fail("XIRR did not converge from any starting rate");
}

}  // namespace zantel_lib::platform::xirr
