/*
 * Covers how command timings are gathered, written as JSON lines and logged. Metrics adds up
 * durations by command name, and flush writes the running totals as one line to the log and, if a
 * file was opened, to that file. CommandTimer measures its own lifetime on a clock that the test
 * scripts, while log_call writes a separate debug line for a single call. A log capture has to
 * exist before the call it observes, and the environment overrides are scoped to the block that
 * declares them.
 */
#include "service/ipc_metrics.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <future>

#include "platform/log/log_capture.h"
#include "platform/runtime/runtime.h"
#include "service/fake_clock.h"
#include "service/scoped_env.h"
#include "support/temp_dir.h"

namespace zantel_lib::service::ipc_metrics {
namespace {

namespace log = platform::log;
using namespace std::chrono_literals;
using zantel_test::FakeClock;
using zantel_test::read_file;
using zantel_test::ScopedEnv;
using zantel_test::TempDir;

// Targets are compared whole, so "ipc" does not pick up records of "ipc_metrics"; the order of
// logging is kept.
std::vector<std::string> messages_of(const log::Capture& capture, std::string_view target) {
  std::vector<std::string> out;
  for (const auto& r : capture.records())
    if (r.target == target) out.push_back(r.message);
  return out;
}

// 2025-01-31 14:05:09.25 UTC.
const auto kFlushTime = platform::time::Timestamp::from_unix(1738332309, 250'000'000);

TEST(IpcMetrics, StatsLineListsEveryCommandInByteOrderWithExactNumbers) {
  TempDir dir;
  const auto path = dir.path() / "ipc-metrics.jsonl";
  Metrics metrics;
  ASSERT_TRUE(metrics.open_file(path));
  metrics.record("get_settings", CommandKind::Sync, 1999ns);  // whole microseconds: 1
  // Both get_asset calls share one entry: count 2, average (1000 + 3000) / 2 = 2000 us, written as
  // 2.0 ms, and maximum 3.0.
  metrics.record("get_asset", CommandKind::Async, 1000us);
  metrics.record("get_asset", CommandKind::Sync, 3000us);  // the latest kind wins
  metrics.record("get_all_assets", CommandKind::Async, 1ms);

  log::Capture capture;
  {
    // The time stamp is local time with its offset.
    ScopedEnv zone("TZ", "IST-5:30");
    ::tzset();
    // A POSIX TZ value counts west as positive, so IST-5:30 is ahead of UTC and 14:05:09.250
    // becomes 19:35:09.250. tzset makes the C library reread TZ, and it runs again after the block
    // to drop the zone.
    metrics.flush(kFlushTime);
  }
  ::tzset();
  // In byte order get_all_assets precedes get_asset, because "l" sorts before "s", although
  // get_settings was recorded first.
  const std::string expected =
      R"({"type":"ipc_stats","ts":"2025-01-31T19:35:09.250+05:30","commands":[)"
      R"({"cmd":"get_all_assets","kind":"async","count":1,"avg_ms":1.0,"max_ms":1.0},)"
      R"({"cmd":"get_asset","kind":"sync","count":2,"avg_ms":2.0,"max_ms":3.0},)"
      R"({"cmd":"get_settings","kind":"sync","count":1,"avg_ms":0.001,"max_ms":0.001}]})";
  EXPECT_EQ(read_file(path), expected + "\n");
  EXPECT_EQ(messages_of(capture, "ipc_metrics"), std::vector<std::string>{expected});
}

TEST(IpcMetrics, FlushesAreCumulativeAndStartWithAnEmptyList) {
  TempDir dir;
  const auto path = dir.path() / "ipc-metrics.jsonl";
  Metrics metrics;
  ASSERT_TRUE(metrics.open_file(path));
  metrics.flush(kFlushTime);
  metrics.record("get_asset", CommandKind::Sync, 2ms);
  metrics.flush(kFlushTime);
  // Nothing was recorded since the last flush, yet the line repeats count 1: a flush does not
  // reset the totals.
  metrics.flush(kFlushTime);
  // Built with the same local conversion, so the test holds in whatever zone it runs.
  const std::string ts = kFlushTime.to_rfc3339_local();
  const std::string empty = R"({"type":"ipc_stats","ts":")" + ts + R"(","commands":[]})";
  const std::string one =
      R"({"type":"ipc_stats","ts":")" + ts +
      R"(","commands":[{"cmd":"get_asset","kind":"sync","count":1,"avg_ms":2.0,"max_ms":2.0}]})";
  EXPECT_EQ(read_file(path), empty + "\n" + one + "\n" + one + "\n");
}

TEST(IpcMetrics, OpeningEmptiesOnlyFilesOver5MiB) {
  struct Case {
    std::optional<std::size_t> existing_size;  // none: no file yet
    bool emptied;
  };
  // The limit is 5 x 1024 x 1024 = 5,242,880 bytes: a file of exactly that size is kept, one byte
  // more is emptied.
  const Case cases[] = {{std::nullopt, false}, {5'242'880, false}, {5'242'881, true}};
  for (const auto& c : cases) {
    TempDir dir;
    const auto path = dir.path() / "ipc-metrics.jsonl";
    if (c.existing_size) std::ofstream(path, std::ios::binary) << std::string(*c.existing_size, 'x');
    log::Capture capture;
    Metrics metrics;
    ASSERT_TRUE(metrics.open_file(path));
    metrics.flush(kFlushTime);
    const std::string content = read_file(path);
    // The offset where the first stats line must start: after the old bytes if they were kept,
    // otherwise 0.
    const std::size_t kept = c.existing_size && !c.emptied ? *c.existing_size : 0;
    EXPECT_EQ(content.find("{\"type\":\"ipc_stats\""), kept);
    EXPECT_EQ(capture.contains("ipc-metrics.jsonl exceeded 5MB, truncated"), c.emptied);
  }
}

TEST(IpcMetrics, AFileThatCannotBeOpenedLeavesTheMetricsWithoutFile) {
  TempDir dir;
  Metrics metrics;
  EXPECT_FALSE(metrics.open_file(dir.path()));  // a directory
  // The missing parent folder is not created for the caller.
  EXPECT_FALSE(metrics.open_file(dir.path() / "missing" / "ipc-metrics.jsonl"));
  log::Capture capture;
  metrics.record("get_asset", CommandKind::Sync, 1ms);
  metrics.flush(kFlushTime);  // still logged
  EXPECT_EQ(messages_of(capture, "ipc_metrics").size(), 1u);
}

TEST(IpcMetrics, InitDoesNothingWithoutTheVariable) {
  ScopedEnv off("ZANTEL_METRICS", std::nullopt);
  TempDir dir;
  // Being switched off counts as success, so a caller need not treat it as an error.
  EXPECT_TRUE(init(dir.path() / "ipc-metrics.jsonl").has_value());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "ipc-metrics.jsonl"));
}

TEST(IpcMetrics, SlowCommandWarningAbove500ms) {
  Metrics metrics;
  {
    log::Capture capture;
    // The threshold is exclusive: exactly 500 ms stays silent.
    metrics.record("get_wealth_timeline", CommandKind::Async, 500ms);
    EXPECT_TRUE(capture.records().empty());
  }
  log::Capture capture;
  metrics.record("get_wealth_timeline", CommandKind::Async, 500ms + 1ns);
  // The warning keeps the single extra nanosecond, whereas the stats line works in whole
  // microseconds.
  EXPECT_EQ(messages_of(capture, "ipc_metrics"),
            std::vector<std::string>{"slow command get_wealth_timeline kind=Async elapsed=500.000001ms"});
  EXPECT_EQ(capture.records()[0].level, log::Level::Warn);
}

TEST(CommandTimer, RecordsOnReleaseOnlyWhileTheVariableIsSetAndTakesTheThreadKind) {
  FakeClock clock;
  {
    ScopedEnv off("ZANTEL_METRICS", std::nullopt);
    log::Capture capture;
    // One instant for the timer's start and one for its end. Two seconds would trigger the slow
    // warning if recorded, so silence shows that nothing was.
    clock.script({0ns, 2s});
    { CommandTimer timer("timer_test_off", clock); }
    EXPECT_TRUE(capture.records().empty());
  }
  ScopedEnv on("ZANTEL_METRICS", "");  // an empty value counts as set
  {
    log::Capture capture;
    // Scripted anew so that this timer starts at 0 however many instants the previous one read.
    clock.script({0ns, 2s});
    { CommandTimer timer("timer_test_sync", clock); }
    EXPECT_EQ(messages_of(capture, "ipc_metrics"),
              std::vector<std::string>{"slow command timer_test_sync kind=Sync elapsed=2s"});
  }
  auto rt = platform::runtime::Runtime::create("test", 1);
  ASSERT_TRUE(rt.has_value());
  std::promise<CommandKind> kind;
  // The kind is taken on the runtime's own thread and handed back through the promise; get() waits
  // for it.
  ASSERT_TRUE((*rt)->spawn([&] { kind.set_value(CommandTimer("timer_test_async", clock).kind()); }));
  EXPECT_EQ(kind.get_future().get(), CommandKind::Async);
  EXPECT_EQ(current_kind(), CommandKind::Sync);
}

TEST(LogCall, WritesOneDebugLinePerCallWithTwoDecimals) {
  {
    log::Capture capture(log::Filter::Debug);
    // 1,504,999 ns is 1.504999 ms, written 1.50; the next call's 2.005 ms is written 2.00. The err
    // field appears only when there is an error text.
    log_call("get_asset", std::nullopt, 1'504'999ns);
    log_call("delete_asset", "Asset not found", 2ms + 5us);
    EXPECT_EQ(messages_of(capture, "ipc"),
              (std::vector<std::string>{"cmd=get_asset ok=true elapsed_ms=1.50",
                                        "cmd=delete_asset ok=false elapsed_ms=2.00 err=Asset not found"}));
  }
  // The line has debug level, so a capture filtering at Info sees nothing.
  log::Capture capture(log::Filter::Info);
  log_call("get_asset", std::nullopt, 1ms);
  EXPECT_TRUE(capture.records().empty());
}

}  // namespace
}  // namespace zantel_lib::service::ipc_metrics
