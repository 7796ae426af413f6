/*
 * Checks mutex waits and holds, blocking calls and late timer ticks against fixed limits, and logs
 * those that exceed them. It only reports: no call is stopped or delayed on purpose. A blocking
 * call is bracketed by enter_blocking and exit_blocking, with the start time and clock carried
 * between them in the BlockingSection. Runtime lag is found by a LagWatchdog that an interval on
 * the watched runtime ticks, so whatever holds up the runtime also holds up the tick. Log levels
 * are tested before durations and stack traces are formatted, which keeps the quiet case cheap.
 */
#include "service/async_guard.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fmt/format.h>

#include <cstdlib>
#include <memory>

#include "platform/log/log.h"

namespace zantel_lib::service::async_guard {

namespace log = platform::log;
using platform::runtime::Runtime;
using std::chrono::nanoseconds;

namespace {

constexpr std::string_view kTarget = "async_guard";
// The limits are exclusive: a wait of exactly 50 ms is not logged.
constexpr auto kWaitLimit = std::chrono::milliseconds(50);
constexpr auto kHoldLimit = std::chrono::milliseconds(200);
constexpr auto kBlockingLimit = std::chrono::seconds(1);
// Compared with the delay beyond the tick period, not with the whole gap between two ticks.
constexpr auto kLagLimit = std::chrono::milliseconds(100);

// "<whole>[.<fraction>]<unit>" with the fraction's trailing zeros dropped.
std::string with_fraction(std::int64_t whole, std::int64_t fraction, int digits, std::string_view unit) {
  if (fraction == 0) return fmt::format("{}{}", whole, unit);
  // Padding to the full width keeps leading zeros: 1'050'000 ns arrives as whole 1 and fraction
  // 50'000 with 6 digits, becomes "050000", is trimmed to "05" and reads "1.05ms". The zero
  // fraction has returned above, so there is a non-zero digit to stop the trimming.
  std::string text = fmt::format("{:0{}}", fraction, digits);
  text.erase(text.find_last_not_of('0') + 1);
  return fmt::format("{}.{}{}", whole, text, unit);
}

// Frame lines of the calling thread's stack, innermost first, with demangled names where the binary
// exports them; the others read "binary(+offset) [address]", for addr2line.
std::string capture_backtrace() {
  // A deeper stack is cut to its 64 innermost frames.
  void* frames[64];
  const int count = ::backtrace(frames, 64);
  // backtrace_symbols allocates the pointers and their strings as one block, so a single free
  // releases all of them. It gives null when memory runs out, and the loop then prints bare
  // addresses.
  std::unique_ptr<char*, decltype(&std::free)> symbols(::backtrace_symbols(frames, count), &std::free);
  std::string text;
  for (int i = 1; i < count; ++i) {  // frame 0 is this function
    std::string line = symbols ? symbols.get()[i] : fmt::format("{}", frames[i]);
    // "binary(mangled+0x12) [0x...]": put the readable name in place of the mangled one.
    const auto open = line.find('(');
    const auto plus = line.find('+', open);
    // The last condition rules out "binary(+0x12)", where no name stands between the parenthesis
    // and the plus.
    if (open != std::string::npos && plus != std::string::npos && plus > open + 1) {
      const std::string mangled = line.substr(open + 1, plus - open - 1);
      int status = 0;
      std::unique_ptr<char, decltype(&std::free)> readable(
          abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), &std::free);
      // A name that is not a mangled C++ one, such as a plain C function, gives a non-zero status
      // and the line stays as it was.
      if (status == 0 && readable) line.replace(open + 1, mangled.size(), readable.get());
    }
    text += fmt::format("{:>4}: {}\n", i - 1, line);
  }
  if (!text.empty()) text.pop_back();
  return text;
}

}  // namespace

std::string format_duration(nanoseconds duration) {
  // A negative duration is shown as "0ns".
  const std::int64_t ns = std::max<std::int64_t>(duration.count(), 0);
  if (ns >= 1'000'000'000) return with_fraction(ns / 1'000'000'000, ns % 1'000'000'000, 9, "s");
  if (ns >= 1'000'000) return with_fraction(ns / 1'000'000, ns % 1'000'000, 6, "ms");
  if (ns >= 1'000) return with_fraction(ns / 1'000, ns % 1'000, 3, "µs");
  return fmt::format("{}ns", ns);
}

namespace detail {

void check_wait_time(std::string_view name, nanoseconds wait) {
  if (wait > kWaitLimit && log::enabled(log::Level::Warn))
    log::warn(kTarget, "mutex {}: waited {} before acquire (contention)", name, format_duration(wait));
}

void check_hold_time(std::string_view name, Instant acquired, const MonotonicClock& clock) {
  const nanoseconds held = clock.now() - acquired;
  if (held <= kHoldLimit || !log::enabled(log::Level::Warn)) return;
  // Judged by the thread that runs this check, so the suffix is right only when that is the thread
  // that held the mutex.
  const std::string_view suffix =
      Runtime::is_inside() ? " ON ASIO WORKER (other tasks/commands block on this)" : "";
  log::warn(kTarget, "mutex {}: HELD for {}{}", name, format_duration(held), suffix);
}

}  // namespace detail

BlockingSection enter_blocking(std::string_view name, const MonotonicClock& clock) {
  // The blocking pool is where such work belongs; only a worker that blocks stalls the runtime.
  if (Runtime::on_worker() && log::enabled(log::Level::Error))
    log::error(kTarget, "BLOCKING CALL ON ASIO WORKER at {} (will stall the async runtime)\n{}", name,
               capture_backtrace());
  // The clock is read after the report, so the time spent on the stack trace is not charged to the
  // blocking call. The section keeps the clock's address, so the clock must live until
  // exit_blocking.
  return {name, clock.now(), &clock};
}

void exit_blocking(const BlockingSection& section) {
  const nanoseconds took = section.clock->now() - section.start;
  if (took <= kBlockingLimit || !log::enabled(log::Level::Warn)) return;
  log::warn(kTarget, "blocking call {} took {} (on_asio_worker={})", section.name, format_duration(took),
            Runtime::is_inside());
}

// The first tick is measured from construction, so the watchdog should be built just before its
// interval starts.
LagWatchdog::LagWatchdog(std::optional<std::string> name, const MonotonicClock& clock)
    : name_(std::move(name)), clock_(&clock), previous_(clock.now()) {}

void LagWatchdog::tick() {
  const nanoseconds elapsed = clock_->now() - previous_;
  // A tick that comes early counts as no lag; one that comes 130 ms after its period has a lag of
  // 130 ms and is logged.
  const nanoseconds lag = elapsed > kPeriod ? elapsed - kPeriod : nanoseconds(0);
  if (lag > kLagLimit && log::enabled(log::Level::Warn)) {
    if (name_)
      log::warn(kTarget,
                "asio runtime [{}] schedule lag {} (worker starvation; look for blocking calls in async "
                "commands/tasks)",
                *name_, format_duration(lag));
    else
      log::warn(kTarget, "asio runtime [global] schedule lag {}", format_duration(lag));
  }
  // Read anew rather than reusing the time from above, so that the time spent logging does not
  // appear as lag in the next tick.
  previous_ = clock_->now();
}

namespace {

platform::runtime::IntervalHandle start_watchdog(Runtime& runtime, std::optional<std::string> name,
                                                 const MonotonicClock& clock) {
  // The interval's ticks never overlap, so the watchdog needs no lock of its own.
  auto watchdog = std::make_shared<LagWatchdog>(std::move(name), clock);
  // The callback shares ownership of the watchdog and so keeps it alive after this function
  // returns. The clock is held only by address and must outlive the interval.
  return runtime.run_every(LagWatchdog::kPeriod, [watchdog] { watchdog->tick(); });
}

}  // namespace

platform::runtime::IntervalHandle watch_runtime_lag(Runtime& runtime, std::string name,
                                                    const MonotonicClock& clock) {
  return start_watchdog(runtime, std::move(name), clock);
}

// Without a name the watchdog logs the shorter "[global]" message.
platform::runtime::IntervalHandle watch_global_runtime_lag() {
  return start_watchdog(Runtime::global(), std::nullopt, MonotonicClock::steady());
}

}  // namespace zantel_lib::service::async_guard
