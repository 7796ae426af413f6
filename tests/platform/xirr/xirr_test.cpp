/*
 * Checks the solver for the yearly rate at which dated cash flows balance, first against known
 * rates and then on flows that have none. Money paid in is negative and money taken out positive,
 * and time is counted in days divided by 365. Failures must give the exact message, which
 * separates flows lacking a sign from a search that found no root.
 */
#include "platform/xirr/xirr.h"

#include <gtest/gtest.h>

#include <vector>

namespace zantel_lib::platform::xirr {
namespace {

// Uses the parsed date without a check, so every date passed in must be valid.
CashFlow flow(std::string_view date, double amount) {
  return {*time::Date::parse(date), amount};
}

TEST(Xirr, SolvesForTheAnnualRate) {
  struct Case {
    const char* name;
    std::vector<CashFlow> flows;
    // A fraction, not a percentage: 0.1 is ten per cent a year.
    double rate;
  };
  // Over 365 days -1000 + 1100 / (1 + r) = 0 gives 0.1, and over 730 days the square root of 1.21
  // gives the same. Across 2024 there are 366 days, so the rate is 1.1^(365/366) - 1, slightly
  // under 0.1.
  const Case cases[] = {
      {"one year at ten per cent", {flow("2023-01-01", -1000), flow("2024-01-01", 1100)}, 0.1},
      {"two years compound", {flow("2022-01-01", -1000), flow("2024-01-01", 1210)}, 0.1},
      {"a leap year counts 366/365",
       {flow("2024-01-01", -1000), flow("2025-01-01", 1100)},
       0.09971358593414126},
      {"value kept flat", {flow("2024-01-01", -1000), flow("2024-07-01", 1000)}, 0.0},
      {"buy, buy more, sell part, hold the rest",
       {flow("2024-01-01", -1000), flow("2024-03-01", -550), flow("2024-05-01", 1200),
        flow("2024-07-01", 600)},
       0.5756483361107694},
      {"irregular withdrawals",
       {flow("2008-01-01", -10000), flow("2008-03-01", 2750), flow("2008-10-30", 4250),
        flow("2009-02-15", 3250), flow("2009-04-01", 2750)},
       0.37336253351883136},
      // From 0.1 the first step leaves the domain; the fallback from -0.99 finds the loss.
      {"almost everything lost", {flow("2023-01-01", -1000), flow("2024-01-01", 50)}, -0.95},
      {"flows out of date order", {flow("2024-01-01", 1100), flow("2023-01-01", -1000)}, 0.1},
  };
  for (const auto& c : cases) {
    auto rate = xirr(c.flows);
    ASSERT_TRUE(rate) << c.name << ": " << rate.error().message();
    // The rate comes from an iterative search, so it is compared within a tolerance and not
    // exactly.
    EXPECT_NEAR(*rate, c.rate, 1e-9) << c.name;
  }
}

TEST(Xirr, FailsWithoutBothSignsOrWithoutARoot) {
  struct Case {
    const char* name;
    std::vector<CashFlow> flows;
    std::string_view fault;
  };
  // A zero amount counts as neither sign. Flows on a single day are not discounted at all, so -100
  // and 50 add up to -50 at every rate and no root exists although both signs are present.
  const Case cases[] = {
      {"no flows", {}, "XIRR needs at least one positive and one negative cash flow"},
      {"deposits only",
       {flow("2024-01-01", -100), flow("2024-06-01", -50)},
       "XIRR needs at least one positive and one negative cash flow"},
      {"withdrawals and zero",
       {flow("2024-01-01", 0), flow("2024-06-01", 50)},
       "XIRR needs at least one positive and one negative cash flow"},
      // -100 + 100x - 100x^2 < 0 for every discount factor x: no rate balances these.
      {"no rate balances the flows",
       {flow("2022-01-01", -100), flow("2023-01-01", 100), flow("2024-01-01", -100)},
       "XIRR did not converge from any starting rate"},
      {"all on one day",
       {flow("2024-01-01", -100), flow("2024-01-01", 50)},
       "XIRR did not converge from any starting rate"},
  };
  for (const auto& c : cases) {
    auto rate = xirr(c.flows);
    // The rate is read for the message only when the assertion fails, which is when there is one.
    ASSERT_FALSE(rate) << c.name << " gave " << *rate;
    EXPECT_EQ(rate.error().message(), c.fault) << c.name;
  }
}

}  // namespace
}  // namespace zantel_lib::platform::xirr
