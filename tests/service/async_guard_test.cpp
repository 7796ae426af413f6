/*
 * Tests the warnings raised for slow locks, blocking calls on runtime workers and late ticks,
 * together with the duration text they contain. Times come mostly from a fake clock whose readings
 * are scripted in the order the guarded code takes them, so an added or removed clock read shifts
 * the later values and breaks these tests. Outcomes are read from captured log records, which is
 * why a guard or section must end before its messages are checked. Tests that need a particular
 * thread kind run their work on a real runtime with one worker.
 */
#include "service/async_guard.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

#include "platform/log/log_capture.h"
#include "service/fake_clock.h"

namespace zantel_lib::service::async_guard {
namespace {

namespace log = platform::log;
using namespace std::chrono_literals;
using platform::runtime::Runtime;
using zantel_test::FakeClock;

std::vector<std::string> guard_messages(const log::Capture& capture) {
  std::vector<std::string> out;
  // Keeping just the guard's own target stops records from other code from upsetting the exact
  // counts and lists compared below.
  for (const auto& r : capture.records())
    if (r.target == "async_guard") out.push_back(r.message);
  return out;
}

std::unique_ptr<Runtime> make_runtime(std::size_t workers) {
  auto created = Runtime::create("test", workers);
  EXPECT_TRUE(created.has_value());
  return std::move(*created);
}

// Runs `fn` on a worker of `rt` and waits for it.
template <class F>
void on_worker(Runtime& rt, F fn) {
  // Waiting on the future keeps the captured references alive until the task ends, and makes its
  // log records visible to the caller. Calling this from the sole worker of `rt` would deadlock,
  // as the task could never start.
  std::promise<void> done;
  ASSERT_TRUE(rt.spawn([&] {
    fn();
    done.set_value();
  }));
  done.get_future().get();
}

TEST(DurationFormat, PicksTheLargestUnitAndKeepsExactDigits) {
  // The unit is the largest that gives at least 1, and the fraction is cut of trailing zeros but
  // never rounded: 999'999'999ns stays 999.999999ms rather than becoming 1s. Seconds are the top
  // unit, so 3725s is not split, and a negative duration reads as 0ns.
  const std::pair<std::chrono::nanoseconds, std::string> cases[] = {
      {0ns, "0ns"},
      {850ns, "850ns"},
      {999ns, "999ns"},
      {1000ns, "1µs"},
      {1500ns, "1.5µs"},
      {1001ns, "1.001µs"},
      {250ms, "250ms"},
      {51'234'567ns, "51.234567ms"},
      {50ms + 1ns, "50.000001ms"},
      {999'999'999ns, "999.999999ms"},
      {1s, "1s"},
      {1500ms, "1.5s"},
      {1s + 1ns, "1.000000001s"},
      {3725s, "3725s"},
      {-5ns, "0ns"},
  };
  for (const auto& [duration, text] : cases) EXPECT_EQ(format_duration(duration), text) << duration.count();
}

TEST(TimedLock, WarnsOnlyWhenTheWaitExceeds50ms) {
  struct Case {
    std::chrono::nanoseconds wait;
    const char* expected;  // nullptr: no record
  };
  // The limit is exclusive: a wait of exactly 50 ms is silent and one nanosecond more warns.
  const Case cases[] = {
      {0ns, nullptr},
      {50ms, nullptr},
      {50ms + 1ns, "mutex current_db_path: waited 50.000001ms before acquire (contention)"},
      {1s, "mutex current_db_path: waited 1s before acquire (contention)"},
  };
  for (const auto& c : cases) {
    FakeClock clock;
    TimedMutex<std::string> mutex("current_db_path", "/data/zantel.db", clock);
    log::Capture capture;
    // Reads: before the lock, after it, `acquired`, and at release (held 0).
    clock.script({0ns, c.wait, c.wait, c.wait});
    {
      // The inner scope releases the lock before the messages are read, so the fourth clock
      // reading is used and an unexpected hold warning would also be counted.
      auto guard = timed_lock(mutex);
      EXPECT_EQ(*guard, "/data/zantel.db");
    }
    const auto messages = guard_messages(capture);
    if (c.expected) {
      ASSERT_EQ(messages.size(), 1u) << c.wait.count();
      EXPECT_EQ(messages[0], c.expected);
      EXPECT_EQ(capture.records()[0].level, log::Level::Warn);
    } else {
      EXPECT_TRUE(messages.empty()) << c.wait.count();
    }
  }
}

TEST(TimedLock, WarnsWhenHeldOver200msWithTheWorkerSuffixOnlyInsideTheRuntime) {
  FakeClock clock;
  TimedMutex<int> mutex("current_db_path", 1, clock);
  auto hold = [&](std::chrono::nanoseconds held) {
    // Three equal readings make the wait zero, which rules out a contention warning; the fourth,
    // taken when the guard dies at the end of the lambda, sets the hold time alone.
    clock.script({0ns, 0ns, 0ns, held});
    auto guard = timed_lock(mutex);
    *guard += 1;
  };

  {
    log::Capture capture;
    hold(200ms);
    EXPECT_TRUE(guard_messages(capture).empty());
  }
  {
    log::Capture capture;
    hold(200ms + 1ns);
    EXPECT_EQ(guard_messages(capture),
              std::vector<std::string>{"mutex current_db_path: HELD for 200.000001ms"});
  }
  {
    auto rt = make_runtime(1);
    log::Capture capture;
    // The same hold now locks and releases on a runtime thread, and that alone adds the suffix to
    // the message.
    on_worker(*rt, [&] { hold(2s); });
    EXPECT_EQ(guard_messages(capture),
              std::vector<std::string>{
                  "mutex current_db_path: HELD for 2s ON ASIO WORKER (other tasks/commands block on this)"});
  }
  auto guard = timed_lock(mutex);
  // The mutex started at 1 and the three holds each added 1 through the guard.
  EXPECT_EQ(*guard, 4);
}

TEST(TimedLock, RecordsBelowTheLevelAreNotWritten) {
  FakeClock clock;
  TimedMutex<int> mutex("m", 0, clock);
  log::Capture capture(log::Filter::Error);
  // The wait is 1s and the hold 3s - 1s = 2s, both over their limits, so the silence can come from
  // nothing but the Error filter.
  clock.script({0ns, 1s, 1s, 3s});
  { auto guard = timed_lock(mutex); }
  EXPECT_TRUE(capture.records().empty());
}

TEST(TimedLock, TheSecondLockerWaitsForTheFirst) {
  TimedMutex<int> mutex("counter", 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      // The increment is a separate read and write, so without mutual exclusion updates could be
      // lost and the total could fall short of 4 × 1000.
      for (int i = 0; i < 1000; ++i) {
        auto guard = timed_lock(mutex);
        *guard = *guard + 1;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(*timed_lock(mutex), 4000);
}

TEST(BlockingSection, EnteringOnAWorkerLogsAnErrorWithABacktraceAndOnTheBlockingPoolNothing) {
  auto rt = make_runtime(1);
  // Entering returns a section that must be handed to exit_blocking. This one ends at once, so the
  // slow call warning stays out of the record counts below.
  auto section = [] { exit_blocking(enter_blocking("exchange_rate_provider::fetch_exchange_rate")); };
  {
    log::Capture capture;
    section();
    EXPECT_TRUE(capture.records().empty()) << "outside the runtime nothing is written";
  }
  {
    log::Capture capture;
    ASSERT_TRUE(rt->spawn_blocking(section).get().has_value());
    EXPECT_TRUE(capture.records().empty()) << "the blocking pool is where waiting belongs";
  }
  log::Capture capture;
  on_worker(*rt, section);
  const auto records = capture.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, log::Level::Error);
  EXPECT_EQ(records[0].target, "async_guard");
  const std::string& text = records[0].message;
  // The line break is stored as a backslash followed by an n, so the whole backtrace stays on one
  // log line; the frame search below relies on the same form.
  const std::string head =
      "BLOCKING CALL ON ASIO WORKER at exchange_rate_provider::fetch_exchange_rate (will stall the async "
      "runtime)\\n";
  ASSERT_TRUE(text.starts_with(head)) << text;
  EXPECT_GT(text.size(), head.size()) << "a backtrace follows";
  EXPECT_NE(text.find("\\n   1: "), std::string::npos) << text;
}

TEST(BlockingSection, WarnsWhenItLastedOver1sNamingTheThreadKindAtExit) {
  FakeClock clock;
  {
    log::Capture capture;
    // A section reads the clock twice, at entry and at exit. Exactly 1s passes without a warning.
    clock.script({0ns, 1s});
    exit_blocking(enter_blocking("fetch", clock));
    EXPECT_TRUE(capture.records().empty());
  }
  {
    log::Capture capture;
    clock.script({0ns, 1s + 1ns});
    exit_blocking(enter_blocking("fetch", clock));
    EXPECT_EQ(guard_messages(capture),
              std::vector<std::string>{"blocking call fetch took 1.000000001s (on_asio_worker=false)"});
  }
  {
    // Entered outside, left inside: the flag tells the thread at exit.
    auto rt = make_runtime(1);
    clock.script({0ns, 1500ms});
    // Entry happens on the test thread and before the capture starts, so the single message
    // expected below is the one written at exit.
    const BlockingSection section = enter_blocking("fetch", clock);
    log::Capture capture;
    on_worker(*rt, [&] { exit_blocking(section); });
    auto messages = guard_messages(capture);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "blocking call fetch took 1.5s (on_asio_worker=true)");
  }
}

TEST(LagWatchdog, WarnsWhenATickComesMoreThan100msLate) {
  struct Case {
    std::chrono::nanoseconds since_previous;
    const char* lag;  // nullptr: no record
  };
  // A tick is due 500 ms after the previous one, and the lag is the gap minus that: 601 - 500
  // gives 101ms, 2500 - 500 gives 2s. A lag of 100 ms or less is silent.
  const Case cases[] = {
      {0ns, nullptr},    // the first tick, at once
      {300ms, nullptr},  // early counts as no lag
      {600ms, nullptr},  // exactly 100 ms late
      {601ms, "101ms"},  // just over
      {500ms, nullptr},  // back on time, measured from the late tick
      {2500ms, "2s"},    // a long stall gives one warning
      {500ms, nullptr},
  };
  FakeClock clock;
  clock.set(0ns);
  LagWatchdog named("mcp", clock);
  LagWatchdog global(std::nullopt, clock);
  std::chrono::nanoseconds now = 0ns;
  for (const auto& c : cases) {
    // The clock takes absolute times, so the gaps are added up: 0, 300, 900, 1501, 2001, 4501 and
    // 5001 ms.
    now += c.since_previous;
    clock.set(now);
    log::Capture capture;
    // Both watchdogs tick at the same reading, the named one first, which fixes the order of the
    // two messages. Without a name the message says [global] and drops the hint.
    named.tick();
    global.tick();
    const auto messages = guard_messages(capture);
    if (!c.lag) {
      EXPECT_TRUE(messages.empty()) << c.since_previous.count();
      continue;
    }
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], std::string("asio runtime [mcp] schedule lag ") + c.lag +
                               " (worker starvation; look for blocking calls in async commands/tasks)");
    EXPECT_EQ(messages[1], std::string("asio runtime [global] schedule lag ") + c.lag);
  }
}

TEST(LagWatchdog, NoticesAStalledWorker) {
  auto rt = make_runtime(1);
  log::Capture capture;
  auto watchdog = watch_runtime_lag(*rt, "mcp");
  // With the only worker asleep for 800 ms, the next tick comes at least 300 ms late.
  std::promise<void> stalled;
  ASSERT_TRUE(rt->spawn([&] {
    std::this_thread::sleep_for(800ms);
    stalled.set_value();
  }));
  stalled.get_future().get();
  auto warned = [&] { return capture.contains("asio runtime [mcp] schedule lag "); };
  // The late tick can run only once the sleeping task has given the worker back, so its warning is
  // polled for, up to about 2 s (200 × 10 ms), instead of being expected at once.
  for (int i = 0; i < 200 && !warned(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(warned());
  EXPECT_TRUE(rt->shutdown(5s)) << "the endless watchdog ends with its runtime";
  // Checked after shutdown because the watchdog loops for as long as its runtime lives.
  EXPECT_FALSE(watchdog.active());
}

}  // namespace
}  // namespace zantel_lib::service::async_guard
