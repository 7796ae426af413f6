#include "platform/time/monotonic_clock.h"

namespace zantel_lib::platform::time {

namespace {

class SteadyClock final : public MonotonicClock {
 public:
  Instant now() const override { return std::chrono::steady_clock::now(); }
};

}  // namespace

const MonotonicClock& MonotonicClock::steady() {
  // Never destroyed: watchdogs on the never-stopped global runtime read it until the process is gone.
  static const SteadyClock* const clock = new SteadyClock;
  return *clock;
}

}  // namespace zantel_lib::platform::time
