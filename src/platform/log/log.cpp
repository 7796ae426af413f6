/*
 * Passes log records to one process-wide sink, subject to a process-wide filter. write() drops
 * records above the filter, turns target and message into single lines, then calls the current
 * sink. Capture swaps in a sink that stores records and puts the earlier sink and filter back when
 * destroyed.
 */
#include "platform/log/log.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/log/log_capture.h"

namespace zantel_lib::platform::log {

namespace {

void stderr_sink(Level level, std::string_view target, std::string_view message) {
  fmt::print(stderr, "[{}][{}] {}\n", target, level_name(level), message);
}

// The mutex guards `sink`; `filter` is atomic so that enabled() needs no lock.
struct State {
  std::mutex mutex;
  std::shared_ptr<const Sink> sink = std::make_shared<const Sink>(stderr_sink);
  std::atomic<Filter> filter{Filter::Info};
};

// Never destroyed: threads that outlive main (runtime workers, the start-up check) may still log.
State& state() {
  static State* const s = new State;
  return *s;
}

struct Control {
  std::size_t length;  // in bytes
  std::uint32_t code_point;
};

// The control character or line separator that starts at `text[i]`: a C0 control or DEL, a C1 control
// (U+0080..U+009F), U+2028 or U+2029. Terminals and editors break lines or act on all of them.
std::optional<Control> control_at(std::string_view text, std::size_t i) {
  // Positions past the end read as 0, so a sequence cut off at the end of the text does not match.
  const auto byte = [&](std::size_t k) -> std::uint32_t {
    return k < text.size() ? static_cast<unsigned char>(text[k]) : 0;
  };
  const std::uint32_t c = byte(i);
  if (c < 0x20 || c == 0x7F) return Control{1, c};
  if (c == 0xC2 && byte(i + 1) >= 0x80 && byte(i + 1) <= 0x9F) return Control{2, byte(i + 1)};
  // The last byte's low six bits complete the code point: 0xA8 & 0x3F is 0x28, giving U+2028.
  if (c == 0xE2 && byte(i + 1) == 0x80 && (byte(i + 2) == 0xA8 || byte(i + 2) == 0xA9))
    return Control{3, 0x2000 | (byte(i + 2) & 0x3F)};
  return std::nullopt;
}

// `text` as one line; untouched (and not copied) when it holds nothing to escape.
std::string_view one_line(std::string_view text, std::string& escaped) {
  std::size_t i = 0;
  while (i < text.size() && !control_at(text, i)) ++i;
  if (i == text.size()) return text;
  escaped.assign(text.substr(0, i));
  while (i < text.size()) {
    const auto control = control_at(text, i);
    if (!control) {
      escaped += text[i++];
    } else {
      if (control->code_point == '\n') {
        escaped += "\\n";
      } else if (control->code_point == '\r') {
        escaped += "\\r";
      } else {
        escaped += fmt::format("\\u{:04x}", control->code_point);
      }
      i += control->length;
    }
  }
  return escaped;
}

}  // namespace

Sink set_sink(Sink sink) {
  // An empty function is replaced by the standard error sink, so the stored sink can be called
  // without a check.
  auto next = std::make_shared<const Sink>(sink ? std::move(sink) : Sink(stderr_sink));
  std::lock_guard lock(state().mutex);
  Sink previous = *state().sink;
  state().sink = std::move(next);
  return previous;
}

void set_filter(Filter filter) {
  state().filter.store(filter);
}
Filter filter() {
  return state().filter.load();
}
bool enabled(Level level) {
  // Relies on both enums sharing their numbers: Warn (2) passes Info (3), and Off (0) is below
  // Error (1).
  return static_cast<int>(level) <= static_cast<int>(state().filter.load());
}

std::string_view level_name(Level level) {
  switch (level) {
    case Level::Error:
      return "ERROR";
    case Level::Warn:
      return "WARN";
    case Level::Info:
      return "INFO";
    case Level::Debug:
      return "DEBUG";
    case Level::Trace:
      return "TRACE";
  }
  return "INFO";
}

void write(Level level, std::string_view target, std::string_view message) {
  if (!enabled(level)) return;
  std::string escaped_target, escaped_message;
  const std::string_view safe_target = one_line(target, escaped_target);
  const std::string_view safe_message = one_line(message, escaped_message);
  std::shared_ptr<const Sink> sink;
  {
    std::lock_guard lock(state().mutex);
    // Only the pointer is copied under the lock. The sink runs outside it, so it may log or
    // replace the sink without deadlock, and the shared ownership keeps it alive until the call
    // returns.
    sink = state().sink;
  }
  (*sink)(level, safe_target, safe_message);
}

Capture::Capture(Filter filter) : previous_filter_(log::filter()) {
  // The views may end with the call, so the record stores its own strings.
  previous_sink_ = set_sink([this](Level level, std::string_view target, std::string_view message) {
    std::lock_guard lock(mutex_);
    records_.push_back({level, std::string(target), std::string(message)});
  });
  set_filter(filter);
}

Capture::~Capture() {
  // Captures can nest if they end in reverse order, since each one restores what it found.
  set_sink(std::move(previous_sink_));
  set_filter(previous_filter_);
}

std::vector<Record> Capture::records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

bool Capture::contains(std::string_view text) const {
  std::lock_guard lock(mutex_);
  // Searches messages only, not targets; an empty `text` matches as soon as one record exists.
  for (const auto& r : records_)
    if (r.message.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace zantel_lib::platform::log
