#include "platform/log/log.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

#include "platform/log/log_capture.h"

namespace zantel_lib::platform::log {

namespace {

void stderr_sink(Level level, std::string_view target, std::string_view message) {
  fmt::print(stderr, "[{}][{}] {}\n", target, level_name(level), message);
}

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

}  // namespace

Sink set_sink(Sink sink) {
  auto next = std::make_shared<const Sink>(sink ? std::move(sink) : Sink(stderr_sink));
  std::lock_guard lock(state().mutex);
  Sink previous = *state().sink;
  state().sink = std::move(next);
  return previous;
}

void set_filter(Filter filter) { state().filter.store(filter); }
Filter filter() { return state().filter.load(); }
bool enabled(Level level) { return static_cast<int>(level) <= static_cast<int>(state().filter.load()); }

std::string_view level_name(Level level) {
  switch (level) {
    case Level::Error: return "ERROR";
    case Level::Warn: return "WARN";
    case Level::Info: return "INFO";
    case Level::Debug: return "DEBUG";
    case Level::Trace: return "TRACE";
  }
  return "INFO";
}

void write(Level level, std::string_view target, std::string_view message) {
  if (!enabled(level)) return;
  std::shared_ptr<const Sink> sink;
  {
    std::lock_guard lock(state().mutex);
    sink = state().sink;
  }
  (*sink)(level, target, message);
}

std::string escape_control(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      out += fmt::format("\\u{:04x}", c);
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      // C1 controls, U+0080..U+009F, which terminals act on as well
      out += fmt::format("\\u{:04x}", static_cast<unsigned char>(text[++i]));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

Verbatim chain(const Error& error) {
  const auto causes = error.causes();
  Error escaped(escape_control(causes.empty() ? error.message() : causes.back()));
  if (!causes.empty()) {
    for (auto cause = causes.rbegin() + 1; cause != causes.rend(); ++cause)
      escaped = std::move(escaped).context(escape_control(*cause));
    escaped = std::move(escaped).context(escape_control(error.message()));
  }
  return {escaped.full()};
}

Capture::Capture(Filter filter) : previous_filter_(log::filter()) {
  previous_sink_ = set_sink([this](Level level, std::string_view target, std::string_view message) {
    std::lock_guard lock(mutex_);
    records_.push_back({level, std::string(target), std::string(message)});
  });
  set_filter(filter);
}

Capture::~Capture() {
  set_sink(std::move(previous_sink_));
  set_filter(previous_filter_);
}

std::vector<Record> Capture::records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

bool Capture::contains(std::string_view text) const {
  std::lock_guard lock(mutex_);
  for (const auto& r : records_)
    if (r.message.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace zantel_lib::platform::log
