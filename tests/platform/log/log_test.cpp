#include "platform/log/log.h"

#include <gtest/gtest.h>

#include "platform/log/log_capture.h"

namespace zantel_lib::platform::log {
namespace {

TEST(Log, FilterDecidesWhichRecordsReachTheSink) {
  Capture capture(Filter::Info);
  info("app", "zantel v{} starting", "0.6.0");
  debug("ipc", "not shown");
  warn("async_guard", "slow");
  const auto records = capture.records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].target, "app");
  EXPECT_EQ(records[0].message, "zantel v0.6.0 starting");
  EXPECT_EQ(records[1].level, Level::Warn);
}

TEST(Log, OffLetsNothingThrough) {
  Capture capture(Filter::Off);
  error("panic", "boom");
  EXPECT_TRUE(capture.records().empty());
  EXPECT_FALSE(enabled(Level::Error));
}

}  // namespace
}  // namespace zantel_lib::platform::log
