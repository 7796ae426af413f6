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
