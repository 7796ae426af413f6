// Timings of the commands the page calls: a debug line per call (log_call, always), and, while the
// environment variable ZANTEL_METRICS is set, cumulative statistics per command (record) that a thread of
// their own writes every 30 s as one JSON line to ipc-metrics.jsonl and to the log. Every command body
// arms a CommandTimer at its start. All functions are safe to call from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error/error.h"
#include "platform/time/clock.h"
#include "platform/time/monotonic_clock.h"
#include "platform/time/timestamp.h"

namespace zantel_lib::service::ipc_metrics {

// Where a command ran: Async inside an async runtime, Sync outside (the window's main thread).
enum class CommandKind { Async, Sync };

// "Async" or "Sync".
std::string_view kind_name(CommandKind kind);
// The kind of a command starting on the calling thread.
CommandKind current_kind();

// Armed at the start of a command body; on destruction (also when the body unwinds) it records the
// call with record(). `name` must be static text.
class CommandTimer {
 public:
  explicit CommandTimer(std::string_view name, const platform::time::MonotonicClock& clock =
                                                   platform::time::MonotonicClock::steady())
      : CommandTimer(name, current_kind(), clock) {}
  CommandTimer(std::string_view name, CommandKind kind,
               const platform::time::MonotonicClock& clock = platform::time::MonotonicClock::steady())
      : start_(clock.now()), name_(name), kind_(kind), clock_(&clock) {}
  ~CommandTimer();
  CommandTimer(const CommandTimer&) = delete;
  CommandTimer& operator=(const CommandTimer&) = delete;

  platform::time::Instant start() const { return start_; }
  std::string_view name() const { return name_; }
  CommandKind kind() const { return kind_; }
  std::chrono::nanoseconds elapsed() const { return clock_->now() - start_; }

 private:
  platform::time::Instant start_;
  std::string_view name_;
  CommandKind kind_;
  const platform::time::MonotonicClock* clock_;
};

// Whether ZANTEL_METRICS is in the environment (any value, empty included); looked up on every call.
bool metrics_enabled();

// Called once by setup with the path of ipc-metrics.jsonl: with ZANTEL_METRICS set, opens the file
// (emptied when over 5,242,880 bytes, else appended to) and starts the thread that flushes every 30 s.
// When the variable is unset or the file cannot be opened, nothing happens. Fails only when the thread
// cannot be started.
platform::Result<void> init(const std::filesystem::path& path);
// Adds the timer's call to the statistics and warns about a call over 500 ms; only with ZANTEL_METRICS.
void record(const CommandTimer& timer);
// The debug record of target "ipc" for one call, with its error text when it failed.
void log_call(std::string_view name, std::optional<std::string> error, std::chrono::nanoseconds elapsed);
// Writes the statistics line of all commands since start to the log and the file.
void flush();
// The body of the metrics thread: every 30 s, flush().
[[noreturn]] void flush_loop();

// One element of the statistics line's "commands".
struct CommandStatsEntry {
  std::string cmd;
  std::string kind;  // "async" or "sync"
  std::uint64_t count;
  double avg_ms;
  double max_ms;
};

// The statistics line: {"type":"ipc_stats","ts":...,"commands":[...]} as compact JSON, `ts` being the
// local time with its numeric offset.
std::string serialize_stats_line(std::string_view ts, const std::vector<CommandStatsEntry>& commands);

// The statistics and the metrics file. The program uses one per process, through the functions above.
class Metrics {
 public:
  Metrics() = default;
  ~Metrics();
  Metrics(const Metrics&) = delete;
  Metrics& operator=(const Metrics&) = delete;

  // Opens the metrics file, emptying it when it is over 5,242,880 bytes (and logging that), replacing
  // a file opened before. False when it cannot be opened.
  bool open_file(const std::filesystem::path& path);
  void record(std::string_view name, CommandKind kind, std::chrono::nanoseconds elapsed);
  void flush(platform::time::Timestamp now = platform::time::now_utc());

 private:
  __extension__ using Micros = unsigned __int128;
  struct CommandStats {
    Micros total_us = 0;
    Micros max_us = 0;
    std::uint64_t count = 0;
    CommandKind kind = CommandKind::Async;
  };

  std::mutex mutex_;
  int fd_ = -1;
  std::map<std::string, CommandStats, std::less<>> stats_;  // byte order of the names
};

Metrics& process_metrics();

}  // namespace zantel_lib::service::ipc_metrics
