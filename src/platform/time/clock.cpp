/*
 * Reads the system clock once per call and derives the dates from that one instant.
 */
#include "platform/time/clock.h"

#include <chrono>

namespace zantel_lib::platform::time {

Timestamp now_utc() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  // Rounding down keeps the nanoseconds non-negative before 1970: -0.25 s becomes second -1 plus
  // 750000000 ns.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - seconds);
  return Timestamp::from_unix(seconds.count(), static_cast<std::uint32_t>(nanoseconds.count()));
}

Date today_utc() {
  return now_utc().utc_date();
}

Date today_local() {
  return to_local(now_utc()).date;
}

}  // namespace zantel_lib::platform::time
