/*
 * Writes records through the free logging functions while a Capture is alive, then reads back what
 * arrived. The filter given to the Capture decides which levels get through, and the text of a
 * target or message is escaped on its way, so that one call gives one record.
 */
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

TEST(Log, NoTextCanForgeARecordWhicheverWayItIsWritten) {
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
      {"line\xe2\x80\xa8para\xe2\x80\xa9 kept: \xe2\x80\xa7\xe2\x80\xaa",
       "line\\u2028para\\u2029 kept: \xe2\x80\xa7\xe2\x80\xaa"},
      {"cut at the end \xe2\x80", "cut at the end \xe2\x80"},
  };
  // The cases sit on both sides of a limit: U+0085 and U+009B are escaped but U+00A0 is kept,
  // U+2028 and U+2029 are escaped but U+2027 and U+202A are kept. A cut UTF-8 sequence passes
  // unchanged.
  for (const auto& c : cases) {
    Capture log;
    write(Level::Info, "page", c.text);
    write(Level::Info, c.text, "target");
    info("t", "name: {}", c.text);
    warn("t", "view: {} char: {}", std::string_view(c.text), c.text.c_str());
    const auto records = log.records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].message, c.logged);
    EXPECT_EQ(records[1].target, c.logged);
    EXPECT_EQ(records[2].message, "name: " + c.logged);
    // Only the start is compared, 6 being the length of "view: ". The char argument ends at a NUL,
    // so its part of the message would differ for the "nul" case.
    EXPECT_EQ(records[3].message.substr(0, 6 + c.logged.size()), "view: " + c.logged);
  }
}

}  // namespace
}  // namespace zantel_lib::platform::log
