#include "platform/text/number.h"

#include <gtest/gtest.h>

#include <string>

namespace zantel_lib::platform::text {
namespace {

TEST(Number, OnlyAWholeNumberTextReads) {
  const std::pair<std::string, std::optional<double>> cases[] = {
      {"1.5", 1.5},         {"-0.25", -0.25},      {"1e3", 1000},        {"007", 7},
      {"", std::nullopt},   {" 1", std::nullopt},  {"1 ", std::nullopt}, {"1.5x", std::nullopt},
      {"+1", std::nullopt}, {"1,5", std::nullopt},
  };
  for (const auto& [input, value] : cases) EXPECT_EQ(parse_double(input), value) << input;
}

}  // namespace
}  // namespace zantel_lib::platform::text
