// The timing of a run: the steady clock read at the start, the elapsed time as milliseconds with their
// full fraction. Any thread.
#pragma once

#include <chrono>

namespace kronbel {

class Stopwatch {
 public:
  Stopwatch() : start_(std::chrono::steady_clock::now()) {}

  // (whole seconds + nanoseconds / 1e9) * 1000, in that order; 0 if the clock reads earlier than the start.
  double elapsed_ms() const {
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    if (elapsed.count() < 0) return 0.0;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed - seconds);
    return (static_cast<double>(seconds.count()) + static_cast<double>(nanos.count()) / 1e9) * 1000.0;
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace kronbel
