// Instants on the UTC time line with nanosecond precision: stored time stamps, export and report
// times, the metrics line. Read from RFC 3339 text; written in its "Z", "+00:00" and local-offset
// forms. A value type; safe to use from any thread.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/error/error.h"
#include "platform/time/date.h"

namespace zantel_lib::platform::time {

class Timestamp {
 public:
  // 1970-01-01T00:00:00Z.
  constexpr Timestamp() = default;
  // `nanosecond` must be below one second.
  static Timestamp from_unix(std::int64_t seconds, std::uint32_t nanosecond = 0);

  // The lenient reading of typed date-times: a date laid out as Date::parse reads it, "T", "t" or a
  // blank, hh:mm:ss (fields of one or two digits) with an optional fraction, optional blanks, then
  // "Z", "z", "UTC" in any case, or a numeric offset (+08:00 or +0800), converted to UTC. Faults are
  // those of Date::parse; a text without an offset is cut short. Both readers refuse an instant whose
  // UTC date lies outside the text years of Date with the invalid-value error ("... expected a date
  // and time in UTC in the years 0000 to 9999"), as its text could not be read back.
  static Result<Timestamp> parse_rfc3339(std::string_view text);
  // The strict reading of stored time stamps: four-digit year, two-digit fields, "T", "t" or a
  // blank, an optional fraction, then "Z", "z" or a signed hh:mm offset; nothing else.
  static Result<Timestamp> parse_rfc3339_strict(std::string_view text);

  std::int64_t seconds_since_epoch() const { return seconds_; }
  std::uint32_t nanosecond() const { return nanosecond_; }
  Date utc_date() const;

  // The writers show a fraction only when it is not zero, in 3, 6 or 9 digits, the fewest that
  // hold it exactly.
  // "2024-05-01T08:30:00.250Z"
  std::string to_rfc3339_z() const;
  // "2024-05-01T08:30:00.250+00:00"
  std::string to_rfc3339_utc_offset() const;
  // "2024-05-01T16:30:00.250+08:00": local time with its offset, "+00:00" when it is unknown. An
  // offset with seconds is written at the nearest minute, and the clock time with it.
  std::string to_rfc3339_local() const;

  friend constexpr auto operator<=>(const Timestamp&, const Timestamp&) = default;

 private:
  std::int64_t seconds_ = 0;
  std::uint32_t nanosecond_ = 0;  // [0, 1e9)
};

// A wall-clock reading in the machine's time zone.
struct LocalDateTime {
  Date date;
  unsigned hour = 0;
  unsigned minute = 0;
  unsigned second = 0;
  std::uint32_t nanosecond = 0;
  std::int32_t utc_offset_seconds = 0;  // 0 when the zone cannot be determined
};

// Seconds east of UTC in the machine's time zone at `instant`; 0 when the zone cannot be determined.
std::int32_t local_offset_seconds(Timestamp instant);
LocalDateTime to_local(Timestamp instant);

}  // namespace zantel_lib::platform::time
