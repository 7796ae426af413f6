// Helpers for the decimal tests: the largest decimal, a decimal from a literal text, and a result as text
// or its error.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/decimal/decimal.h"

namespace zantel_lib::platform::test {

// The largest decimal, 2^96 - 1, as text.
inline const std::string kMax = "79228162514264337593543950335";

inline Decimal dec(std::string_view text) {
  auto parsed = Decimal::parse(text);
  EXPECT_TRUE(parsed.has_value()) << "bad literal " << text;
  return parsed.value_or(Decimal());
}

// The written form on success, the error's message on failure: lets a table hold both outcomes.
inline std::string outcome(const Result<Decimal>& result) {
  return result ? result->to_string() : "error: " + result.error().message();
}

}  // namespace zantel_lib::platform::test
