/*
 * Measures commands and reports the figures. A CommandTimer's destructor calls record, which
 * passes name, kind and elapsed time to the process-wide Metrics, where they add up per command
 * name. A detached thread calls flush over and over, and each flush turns the totals so far into
 * one JSON line for the log and the file. Recording, flushing and opening the file happen on
 * different threads, so they share one mutex for the map and the descriptor.
 */
#include "service/ipc_metrics.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>

#include "platform/fs/private_files.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include "service/async_guard.h"

namespace zantel_lib::service::ipc_metrics {

namespace log = platform::log;
using std::chrono::nanoseconds;

namespace {

constexpr std::string_view kStatsTarget = "ipc_metrics";
constexpr std::string_view kCallTarget = "ipc";
constexpr off_t kTruncateAbove = 5'242'880;
constexpr auto kSlowCommand = std::chrono::milliseconds(500);
constexpr auto kFlushPeriod = std::chrono::seconds(30);

// Opens the program's own file for appending (creating it) and empties it when over the limit. A link
// planted at its name is never followed, and anything but a regular file (a FIFO would hold the opening)
// is not written to.
int open_metrics_file(const std::filesystem::path& path, bool& truncated) {
  // O_NOFOLLOW makes a link fail with ELOOP, the code open_file looks for; O_APPEND puts each
  // write at the current end, also after the file was emptied.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                        0600);  // commands and timings of a private data folder
  if (fd < 0) return fd;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  // The flag is set only when the file really was emptied. If ftruncate fails, the descriptor is
  // still returned and lines are appended to the long file.
  truncated = info.st_size > kTruncateAbove && ::ftruncate(fd, 0) == 0;
  return fd;
}

void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    // write may take only part of the text, so the loop cuts off what was written and sends the
    // rest.
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a failed write is dropped; the next flush tries again
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

std::string_view kind_name(CommandKind kind) {
  return kind == CommandKind::Async ? "Async" : "Sync";
}

CommandKind current_kind() {
  return platform::runtime::Runtime::is_inside() ? CommandKind::Async : CommandKind::Sync;
}

CommandTimer::~CommandTimer() {
  record(*this);
}

bool metrics_enabled() {
  return std::getenv("ZANTEL_METRICS") != nullptr;
}

std::string serialize_stats_line(std::string_view ts, const std::vector<CommandStatsEntry>& commands) {
  // Keys keep the line's fixed order, so this uses the insertion-ordered value.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& c : commands) {
    nlohmann::ordered_json entry;
    entry["cmd"] = c.cmd;
    entry["kind"] = c.kind;
    entry["count"] = c.count;
    entry["avg_ms"] = c.avg_ms;
    entry["max_ms"] = c.max_ms;
    list.push_back(std::move(entry));
  }
  nlohmann::ordered_json line;
  line["type"] = "ipc_stats";
  line["ts"] = ts;
  line["commands"] = std::move(list);
  // The indent of -1 keeps the JSON on one line. With the replace handler, invalid UTF-8 in a name
  // turns into replacement characters; the default handler would throw.
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Metrics::~Metrics() {
  if (fd_ >= 0) ::close(fd_);
}

bool Metrics::open_file(const std::filesystem::path& path) {
  bool truncated = false;
  int fd = open_metrics_file(path, truncated);
  // ELOOP means the name is a link. Once it is replaced, the open is tried one more time; a second
  // failure gives false.
  if (fd < 0 && errno == ELOOP) {
    auto replaced = platform::fs::replace_link(path, platform::fs::EntryKind::file);
    if (replaced && *replaced) {
      log::warn(kStatsTarget, "{} was a symbolic link to {}; replaced by one of its own", path.string(),
                (*replaced)->string());
      fd = open_metrics_file(path, truncated);
    }
  }
  if (fd < 0) return false;
  {
    // Swapped under the lock, so a flush on another thread cannot write to the descriptor being
    // closed.
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  if (truncated) log::info(kStatsTarget, "ipc-metrics.jsonl exceeded 5MB, truncated");
  return true;
}

void Metrics::record(std::string_view name, CommandKind kind, nanoseconds elapsed) {
  // A negative time counts as 0, because the cast to an unsigned type would make it huge.
  // Fractions of a microsecond are cut off: 1,999 ns adds 1.
  const auto micros = static_cast<Micros>(std::max<nanoseconds::rep>(elapsed.count(), 0) / 1000);
  {
    std::lock_guard lock(mutex_);
    auto it = stats_.find(name);
    // find takes the string_view as it is, so a std::string is built only for a name's first call.
    if (it == stats_.end()) it = stats_.emplace(std::string(name), CommandStats{}).first;
    CommandStats& stats = it->second;
    stats.count += 1;
    stats.total_us += micros;
    stats.max_us = std::max(stats.max_us, micros);
    // The kind of the latest call is the one reported.
    stats.kind = kind;
  }
  // Logged after the lock is released, so a slow log does not hold up the records of other
  // commands.
  if (elapsed > kSlowCommand && log::enabled(log::Level::Warn))
    log::warn(kStatsTarget, "slow command {} kind={} elapsed={}", name, kind_name(kind),
              async_guard::format_duration(elapsed));
}

void Metrics::flush(platform::time::Timestamp now) {
  std::string line;
  {
    // This lock covers building the line; the log call below runs without it, and it is taken
    // again for the file.
    std::lock_guard lock(mutex_);
    std::vector<CommandStatsEntry> commands;
    commands.reserve(stats_.size());
    // Times change from microseconds to milliseconds: 2 calls totalling 3,500 give avg_ms 1.75.
    for (const auto& [name, stats] : stats_)
      commands.push_back({
          .cmd = name,
          .kind = stats.kind == CommandKind::Async ? "async" : "sync",
          .count = stats.count,
          .avg_ms = static_cast<double>(stats.total_us) /
                    static_cast<double>(std::max<std::uint64_t>(stats.count, 1)) / 1000.0,
          .max_ms = static_cast<double>(stats.max_us) / 1000.0,
      });
    line = serialize_stats_line(now.to_rfc3339_local(), commands);
  }
  log::info(kStatsTarget, "{}", line);
  std::lock_guard lock(mutex_);
  if (fd_ >= 0) write_all(fd_, line + "\n");
}

Metrics& process_metrics() {
  static Metrics metrics;
  return metrics;
}

platform::Result<void> init(const std::filesystem::path& path) {
  if (!metrics_enabled()) return {};
  if (!process_metrics().open_file(path)) return {};
  try {
    // Detached because flush_loop never returns and so could not be joined.
    std::thread(flush_loop).detach();
  } catch (const std::system_error& e) {
    return platform::fail(fmt::format("failed to start the metrics thread: {}", e.what()));
  }
  return {};
}

void record(const CommandTimer& timer) {
  if (!metrics_enabled()) return;
  process_metrics().record(timer.name(), timer.kind(), timer.elapsed());
}

void log_call(std::string_view name, std::optional<std::string> error, nanoseconds elapsed) {
  if (!log::enabled(log::Level::Debug)) return;
  const double millis = std::chrono::duration<double, std::milli>(elapsed).count();
  if (error)
    log::debug(kCallTarget, "cmd={} ok=false elapsed_ms={:.2f} err={}", name, millis, *error);
  else
    log::debug(kCallTarget, "cmd={} ok=true elapsed_ms={:.2f}", name, millis);
}

void flush() {
  process_metrics().flush();
}

void flush_loop() {
  for (;;) {
    std::this_thread::sleep_for(kFlushPeriod);
    flush();
  }
}

}  // namespace zantel_lib::service::ipc_metrics
