// The date and date-time readers and writers against a model of the calendar and of their texts
// (time_oracle.h): valuation and event dates, and the time stamps of backup documents and command
// arguments, in the lenient and the strict reading, with the local form in one of several time zones
// (some with offsets in seconds). Promises checked beyond not crashing:
//   - each reader takes exactly the texts the model takes, and names the model's day or instant;
//     a rejected text gets one of the readers' fault texts;
//   - the "Z", "+00:00" and local writers give the model's text, which reads back to the instant;
//   - a date's day count and weekday are the model's.
#include <cstdlib>
#include <ctime>
#include <string>

#include "fuzz_check.h"
#include "platform/time/date.h"
#include "platform/time/timestamp.h"
#include "time_oracle.h"

namespace {

namespace oracle = zantel_fuzz::time_oracle;
using zantel_fuzz::check;
using zantel_lib::platform::time::Date;
using zantel_lib::platform::time::Timestamp;

bool known_fault(const std::string& message) {
  for (const char* fault : {"premature end of input", "input contains invalid characters", "trailing input",
                            "input is out of range"}) {
    if (message == fault) return true;
  }
  return message.starts_with("invalid value: string \"") &&
         (message.ends_with("\", expected a date in the years 0000 to 9999") ||
          message.ends_with("\", expected a date and time in UTC in the years 0000 to 9999"));
}

void check_date(std::string_view input) {
  const auto date = Date::parse(input);
  const auto expected = oracle::read_date(input);
  if (!date) {
    check(known_fault(date.error().message()), "a rejected date gets a known fault", date.error().message());
    check(!expected, "a date the model reads is read", input);
    return;
  }
  check(expected.has_value(), "a date the model refuses is refused", input);
  check(date->year() == expected->year && date->month() == expected->month && date->day() == expected->day,
        "a date names the model's day", input);
  const std::int64_t days = oracle::days_since_epoch(expected->year, expected->month, expected->day);
  check(date->days_since_epoch() == days, "a date's day count is the model's", input);
  check(date->days_since_monday() == static_cast<unsigned>(((days + 3) % 7 + 7) % 7),
        "a date's weekday is the model's", input);
  check(date->to_string() == oracle::date_text(expected->year, expected->month, expected->day),
        "a date is written as the model writes it", input);
}

// Zones with whole-hour, half-hour and quarter-hour offsets, summer time, and offsets in seconds.
constexpr const char* kZones[] = {
    "UTC0",         "Asia/Shanghai",   "America/New_York", "Europe/Amsterdam", "Africa/Monrovia",
    "<+0530>-5:30", "Pacific/Chatham", "America/St_Johns", "<-0044>0:44:30"};

void use_zone(std::size_t pick) {
  static std::size_t current = std::size(kZones);
  if (pick == current) return;
  current = pick;
  setenv("TZ", kZones[pick], 1);
  tzset();
}

void check_writers(const Timestamp& instant, std::string_view input) {
  const std::int64_t seconds = instant.seconds_since_epoch();
  const std::uint32_t nanosecond = instant.nanosecond();
  check(instant.to_rfc3339_z() == oracle::instant_text(seconds, nanosecond, "Z"), "the Z form is the model's",
        input);
  check(instant.to_rfc3339_utc_offset() == oracle::instant_text(seconds, nanosecond, "+00:00"),
        "the +00:00 form is the model's", input);

  // The zone's offset as the system's zone data has it, shown at the nearest minute.
  const auto t = static_cast<std::time_t>(seconds);
  std::tm fields{};
  const std::int64_t offset = localtime_r(&t, &fields) != nullptr ? fields.tm_gmtoff : 0;
  const std::int64_t shown = (offset < 0 ? offset - 30 : offset + 30) / 60 * 60;
  const std::string local = instant.to_rfc3339_local();
  check(local == oracle::instant_text(seconds + shown, nanosecond, oracle::offset_text(shown)),
        "the local form is the model's", input);
  for (const std::string& text : {instant.to_rfc3339_z(), instant.to_rfc3339_utc_offset(), local}) {
    const auto again = Timestamp::parse_rfc3339(text);
    check(again && *again == instant, "a written instant reads back the same", text);
  }
}

void check_instant(std::string_view input, bool strict) {
  const auto instant = strict ? Timestamp::parse_rfc3339_strict(input) : Timestamp::parse_rfc3339(input);
  const auto expected = oracle::read_instant(input, strict);
  if (!instant) {
    check(known_fault(instant.error().message()), "a rejected instant gets a known fault",
          instant.error().message());
    check(!expected, "an instant the model reads is read", input);
    return;
  }
  check(expected.has_value(), "an instant the model refuses is refused", input);
  check(instant->seconds_since_epoch() == expected->seconds && instant->nanosecond() == expected->nanosecond,
        "an instant is the model's", input);
  check_writers(*instant, input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = zantel_fuzz::as_text(data, size);
  use_zone(size % std::size(kZones));
  check_date(input);
  check_instant(input, false);
  check_instant(input, true);
  // Any instant of the years, from the input's first bytes, for the writers.
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < size && i < 8; ++i) bits = bits << 8 | data[i];
  const std::int64_t first = oracle::days_since_epoch(0, 1, 1) * 86400;
  const std::int64_t span = oracle::days_since_epoch(10000, 1, 1) * 86400 - first;
  const auto instant =
      Timestamp::from_unix(first + static_cast<std::int64_t>(bits % static_cast<std::uint64_t>(span)),
                           static_cast<std::uint32_t>(bits % 1'000'000'000));
  check_writers(instant, input);
  return 0;
}
