// A monotonic clock for tests: each read gives the next scripted instant and the last one sticks;
// set() replaces the script with one instant.
#pragma once

#include <chrono>
#include <deque>
#include <initializer_list>
#include <mutex>

#include "platform/time/monotonic_clock.h"

namespace zantel_test {

class FakeClock final : public zantel_lib::platform::time::MonotonicClock {
 public:
  using Instant = zantel_lib::platform::time::Instant;

  // Instants as offsets from an arbitrary origin.
  void script(std::initializer_list<std::chrono::nanoseconds> offsets) {
    std::lock_guard lock(mutex_);
    script_.clear();
    for (auto offset : offsets) script_.push_back(Instant{} + std::chrono::hours(1) + offset);
  }
  void set(std::chrono::nanoseconds offset) { script({offset}); }

  Instant now() const override {
    std::lock_guard lock(mutex_);
    if (script_.empty()) return Instant{};
    const Instant next = script_.front();
    if (script_.size() > 1) script_.pop_front();
    return next;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::deque<Instant> script_;
};

}  // namespace zantel_test
