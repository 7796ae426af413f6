// Diagnostics that make lock contention, blocking calls and scheduler stalls visible in the log (target
// "async_guard") without changing what the program does: the timed mutex, blocking sections and lag
// watchdogs. Everything here may be used from any thread; it only reads a monotonic clock and logs.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/runtime/runtime.h"
#include "platform/time/monotonic_clock.h"

namespace zantel_lib::service::async_guard {

// The diagnostics read this clock; tests pass their own.
using platform::time::Instant;
using platform::time::MonotonicClock;

// The log's duration form: "s" from one second (up to 9 fractional digits), "ms" from one millisecond
// (up to 6), "µs" from one microsecond (up to 3), else "ns"; exact digits ending at the last non-zero one
// and no point when none remain: 1.5s, 250ms, 51.234567ms, 850ns. Negative durations read as 0ns.
std::string format_duration(std::chrono::nanoseconds duration);

namespace detail {
// Logs the contention warning ("waited ... before acquire") when `wait` is over 50 ms.
void check_wait_time(std::string_view name, std::chrono::nanoseconds wait);
// Logs the long-hold warning ("HELD for ...") when the hold since `acquired` is over 200 ms.
void check_hold_time(std::string_view name, Instant acquired, const MonotonicClock& clock);
}  // namespace detail

template <class T>
class TimedMutexGuard;

// A named mutex over one value, taken only through timed_lock. `name` must be static text.
template <class T>
class TimedMutex {
 public:
  TimedMutex(std::string_view name, T value, const MonotonicClock& clock = MonotonicClock::steady())
      : name_(name), clock_(&clock), value_(std::move(value)) {}
  TimedMutex(const TimedMutex&) = delete;
  TimedMutex& operator=(const TimedMutex&) = delete;

  std::string_view name() const { return name_; }

 private:
  template <class U>
  friend TimedMutexGuard<U> timed_lock(TimedMutex<U>& mutex);

  std::string_view name_;
  const MonotonicClock* clock_;
  std::mutex mutex_;
  T value_;
};

// Access to the value while the lock is held. Ending it checks the hold time, then unlocks.
// Ends on the thread that took it.
template <class T>
class TimedMutexGuard {
 public:
  ~TimedMutexGuard() { detail::check_hold_time(name_, acquired_, *clock_); }
  TimedMutexGuard(const TimedMutexGuard&) = delete;
  TimedMutexGuard& operator=(const TimedMutexGuard&) = delete;

  T& operator*() const { return *value_; }
  T* operator->() const { return value_; }
  std::string_view name() const { return name_; }

 private:
  template <class U>
  friend TimedMutexGuard<U> timed_lock(TimedMutex<U>& mutex);

  TimedMutexGuard(std::string_view name, std::unique_lock<std::mutex> lock, Instant acquired, T* value,
                  const MonotonicClock* clock)
      : name_(name), lock_(std::move(lock)), acquired_(acquired), value_(value), clock_(clock) {}

  std::string_view name_;
  std::unique_lock<std::mutex> lock_;  // released after the destructor's body, so after the check
  Instant acquired_;
  T* value_;
  const MonotonicClock* clock_;
};

// Blocks until the lock is obtained (no time-out); warns when the wait took over 50 ms.
template <class T>
TimedMutexGuard<T> timed_lock(TimedMutex<T>& mutex) {
  const Instant t0 = mutex.clock_->now();
  std::unique_lock lock(mutex.mutex_);
  detail::check_wait_time(mutex.name_, mutex.clock_->now() - t0);
  const Instant acquired = mutex.clock_->now();
  return TimedMutexGuard<T>(mutex.name_, std::move(lock), acquired, &mutex.value_, mutex.clock_);
}

// A bracket around blocking work; `name` must be static text.
struct BlockingSection {
  std::string_view name;
  Instant start;
  const MonotonicClock* clock;
};

// Logs an error with a backtrace when called inside an async runtime; then starts the section.
BlockingSection enter_blocking(std::string_view name, const MonotonicClock& clock = MonotonicClock::steady());
// Warns when the section lasted over 1 s. Call on every path out of the blocking work.
void exit_blocking(const BlockingSection& section);

// The measurement of one lag watchdog: tick() at every timer tick warns when the tick came more than
// 100 ms later than 500 ms after the previous one. A named watchdog watches a runtime of its own (the
// MCP server's); the unnamed one watches the shell's global runtime.
class LagWatchdog {
 public:
  static constexpr auto kPeriod = std::chrono::milliseconds(500);

  LagWatchdog(std::optional<std::string> name, const MonotonicClock& clock);
  void tick();

 private:
  std::optional<std::string> name_;
  const MonotonicClock* clock_;
  Instant previous_;
};

// Starts a watchdog named `name` on `runtime`; it ends when the runtime shuts down.
platform::runtime::IntervalHandle watch_runtime_lag(platform::runtime::Runtime& runtime, std::string name,
                                                    const MonotonicClock& clock = MonotonicClock::steady());
// Starts the watchdog of the shell's global runtime; it runs until the process ends.
platform::runtime::IntervalHandle watch_global_runtime_lag();

}  // namespace zantel_lib::service::async_guard
