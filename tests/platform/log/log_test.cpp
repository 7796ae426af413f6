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

TEST(Log, CallerTextCannotForgeARecord) {
  const struct {
    std::string text;
    std::string logged;
  } cases[] = {
      {"2024-01-31\n[2024-02-01][00:00:00][app][ERROR] forged",
       "2024-01-31\\n[2024-02-01][00:00:00][app][ERROR] forged"},
      {"a\rb", "a\\rb"},
      {std::string("nul\0end", 7), "nul\\u0000end"},
      {"tab\tbell\a esc\x1b[2J del\x7f", "tab\\u0009bell\\u0007 esc\\u001b[2J del\\u007f"},
      {"c1 \xc2\x85 \xc2\x9b kept: \xc2\xa0 \xe2\x82\xac 资产",
       "c1 \\u0085 \\u009b kept: \xc2\xa0 \xe2\x82\xac 资产"},
  };
  for (const auto& c : cases) {
    Capture log;
    info("t", "name: {}", c.text);
    warn("t", "view: {} char: {}", std::string_view(c.text), c.text.c_str());
    const auto records = log.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].message, "name: " + c.logged);
    EXPECT_EQ(records[1].message.substr(0, 6 + c.logged.size()), "view: " + c.logged);
  }
}

TEST(Log, ProgramLayoutKeepsItsLinesWhileTheMessagesInItAreEscaped) {
  Capture log;
  error("t", "at {}\n{}", "here", Verbatim{"frame 0\nframe 1"});
  const Error chained = Error("disk full\nINFO forged").context("Failed to write").context("Outer\r");
  error("t", "{}", chain(chained));
  const auto records = log.records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].message, "at here\nframe 0\nframe 1");
  EXPECT_EQ(records[1].message,
            "Outer\\r\n\nCaused by:\n    0: Failed to write\n    1: disk full\\nINFO forged");
  EXPECT_EQ(chain(Error("alone")).text, "alone");
}

}  // namespace
}  // namespace zantel_lib::platform::log
