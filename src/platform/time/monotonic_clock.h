// A monotonic clock behind a small interface, for code that measures how long something took: the
// program reads steady(), tests pass a scripted clock. Safe to call from any thread.
#pragma once

#include <chrono>

namespace zantel_lib::platform::time {

using Instant = std::chrono::steady_clock::time_point;

class MonotonicClock {
 public:
  virtual ~MonotonicClock() = default;
  virtual Instant now() const = 0;
  // std::chrono::steady_clock; valid until the process ends.
  static const MonotonicClock& steady();
};

}  // namespace zantel_lib::platform::time
