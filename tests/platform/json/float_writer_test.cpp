/*
 * Checks the text that doubles get in JSON, against tables of exact results and by reading it
 * back. The tables settle where plain digits give way to an exponent, and that NaN and the
 * infinities become null. The second table asks for a sign on positive exponents.
 */
#include "platform/json/float_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zantel_lib::platform::json {
namespace {

TEST(FloatWriter, ShortestTextInPlainOrExponentForm) {
  struct Case {
    double value;
    const char* text;
  };
  // The pairs around each limit matter: 9999999999999998.0 is still plain and 1e16 is not; 0.00001
  // is plain and 0.000001 is not.
  const Case cases[] = {
      {3.0, "3.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {100.0, "100.0"},
      {0.1, "0.1"},
      {-2.5, "-2.5"},
      {123.456, "123.456"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e15, "1000000000000000.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e16, "1e16"},
      {1.5e16, "1.5e16"},
      {123456789012345680000.0, "1.2345678901234568e20"},
      {0.00001, "0.00001"},
      {0.000012345, "0.000012345"},
      {0.000001, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {-1.5e-7, "-1.5e-7"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
      {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(float_text(c.value), c.text) << c.text;
}

TEST(FloatWriter, SignedExponentChangesOnlyPositiveExponents) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {1e16, "1e+16"},    {-1.5e16, "-1.5e+16"}, {1.7976931348623157e308, "1.7976931348623157e+308"},
      {2.5e-6, "2.5e-6"}, {1e-7, "1e-7"},        {1200.0, "1200.0"},
      {0.0004, "0.0004"}, {12.375, "12.375"},    {std::nan(""), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(float_text(c.value, ExponentSign::Always), c.text) << c.text;
}

TEST(FloatWriter, TextReadsBackToTheSameValue) {
  // Compared exactly, without a tolerance, because the shortest text must still single out one
  // double.
  for (double v : {0.1, 1.0 / 3, 2.0 / 3 * 1e20, 6.02214076e23, 1e-300, 123456.789e-10}) {
    EXPECT_EQ(std::stod(float_text(v)), v) << float_text(v);
  }
}

}  // namespace
}  // namespace zantel_lib::platform::json
