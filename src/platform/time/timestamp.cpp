/*
 * Turns date-time text into instants on the UTC line and instants back into text or local clock
 * fields. Both parsers run a Scanner over the whole text and leave judging its fault to
 * to_instant, which also applies the offset and the year limits. The writers go the other way:
 * they split a count of seconds into a date and clock time, after adding the offset when local
 * time is wanted. The local forms take that offset from the C library's zone data for the instant
 * in question.
 */
#include "platform/time/timestamp.h"

#include <fmt/format.h>

#include <cassert>
#include <ctime>

#include "platform/time/scanner.h"

namespace zantel_lib::platform::time {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Carries no zone: the fields are UTC or local depending on whether the caller added an offset to
// the seconds first.
struct Civil {
  Date date;
  unsigned hour;
  unsigned minute;
  unsigned second;
};

Civil civil_from_seconds(std::int64_t seconds) {
  std::int64_t days = seconds / kSecondsPerDay;
  std::int64_t of_day = seconds % kSecondsPerDay;
  // Division truncates toward zero, so instants before 1970 need a borrow from the day. For -1 the
  // quotient is 0 and the remainder -1, which become day -1 and 86399, or 1969-12-31 23:59:59.
  if (of_day < 0) {
    of_day += kSecondsPerDay;
    --days;
  }
  return {Date::from_days_since_epoch(days), static_cast<unsigned>(of_day / 3600),
          static_cast<unsigned>(of_day / 60 % 60), static_cast<unsigned>(of_day % 60)};
}

// "", ".250", ".000001", ".123456700".
std::string fraction_text(std::uint32_t nanosecond) {
  if (nanosecond == 0) return {};
  // The coarsest unit is tested first, so the shortest exact form wins: 250000000 gives ".250",
  // while 1000 fails this test and gives ".000001" from the next.
  if (nanosecond % 1'000'000 == 0) return fmt::format(".{:03}", nanosecond / 1'000'000);
  if (nanosecond % 1'000 == 0) return fmt::format(".{:06}", nanosecond / 1'000);
  return fmt::format(".{:09}", nanosecond);
}

std::string rfc3339(const Civil& civil, std::uint32_t nanosecond, std::string_view offset) {
  return fmt::format("{}T{:02}:{:02}:{:02}{}{}", civil.date.to_string(), civil.hour, civil.minute,
                     civil.second, fraction_text(nanosecond), offset);
}

std::string offset_text(std::int32_t offset_seconds) {
  // The sign is written separately because the hours alone can lose it: -1800 / 3600 is 0, yet the
  // text must be "-00:30".
  const std::int32_t magnitude = offset_seconds < 0 ? -offset_seconds : offset_seconds;
  return fmt::format("{}{:02}:{:02}", offset_seconds < 0 ? '-' : '+', magnitude / 3600, magnitude / 60 % 60);
}

// The instant named by a scanned local date and time at `offset_seconds` east of UTC.
Result<Timestamp> to_instant(std::string_view text, const detail::Scanner& scanner,
                             const detail::DateFields& date, const detail::TimeFields& time,
                             std::int32_t offset_seconds) {
  // Must come first: after a fault the remaining fields are 0 and would be judged as if they had
  // been read.
  if (scanner.failed()) return fail(std::string(scanner.fault()));
  const auto day = Date::from_ymd(date.year, date.month, date.day);
  // The scanner checks the day only against 31, so a day its month lacks is left to from_ymd. The
  // offset must stay under one day either way.
  if (!day || offset_seconds <= -kSecondsPerDay || offset_seconds >= kSecondsPerDay) {
    return fail(std::string(detail::kOutOfRange));
  }
  const std::int64_t local =
      day->days_since_epoch() * kSecondsPerDay + time.hour * 3600 + time.minute * 60 + time.second;
  // The UTC instant is what gets written, so its date must have a four-digit year, whatever the
  // local one.
  static const std::int64_t first =
      Date::from_ymd(Date::kFirstTextYear, 1, 1)->days_since_epoch() * kSecondsPerDay;
  // The last second of the final day, inclusive: the start of the following day minus one.
  static const std::int64_t last =
      (Date::from_ymd(Date::kLastTextYear, 12, 31)->days_since_epoch() + 1) * kSecondsPerDay - 1;
  // Offsets count east of UTC, so they are subtracted: 16:30 at +08:00 is 59400 - 28800 = 30600,
  // or 08:30 UTC.
  const std::int64_t utc = local - offset_seconds;
  if (utc < first || utc > last) return fail(detail::outside_text_years(text, detail::kInstantInTextYears));
  return Timestamp::from_unix(utc, time.nanosecond);
}

}  // namespace

Timestamp Timestamp::from_unix(std::int64_t seconds, std::uint32_t nanosecond) {
  assert(nanosecond < 1'000'000'000);
  Timestamp instant;
  instant.seconds_ = seconds;
  instant.nanosecond_ = nanosecond;
  return instant;
}

Result<Timestamp> Timestamp::parse_rfc3339(std::string_view text) {
  detail::Scanner scanner(text);
  const auto date = scanner.date(detail::Width::Flexible);
  scanner.expect_date_time_separator();
  const auto time = scanner.time_of_day(detail::Width::Flexible);
  while (scanner.peek() == ' ') scanner.skip(1);
  std::int32_t offset = 0;
  if (scanner.starts_with_ignoring_case("UTC")) {
    scanner.skip(3);
  } else {
    // Without "UTC" an offset is mandatory; its size is checked later, in to_instant.
    offset = scanner.utc_offset_seconds(/*colon_required=*/false);
  }
  scanner.expect_end();
  return to_instant(text, scanner, date, time, offset);
}

Result<Timestamp> Timestamp::parse_rfc3339_strict(std::string_view text) {
  constexpr std::int32_t kLargestOffset = 23 * 3600 + 59 * 60;
  detail::Scanner scanner(text);
  const auto date = scanner.date(detail::Width::Fixed);
  scanner.expect_date_time_separator();
  const auto time = scanner.time_of_day(detail::Width::Fixed);
  const std::int32_t offset = scanner.utc_offset_seconds(/*colon_required=*/true);
  // Set before expect_end because the first fault sticks: an offset that is too large is reported
  // ahead of trailing input.
  if (offset < -kLargestOffset || offset > kLargestOffset) scanner.set_fault(detail::kOutOfRange);
  scanner.expect_end();
  return to_instant(text, scanner, date, time, offset);
}

Date Timestamp::utc_date() const {
  return civil_from_seconds(seconds_).date;
}

std::string Timestamp::to_rfc3339_z() const {
  return rfc3339(civil_from_seconds(seconds_), nanosecond_, "Z");
}

std::string Timestamp::to_rfc3339_utc_offset() const {
  return rfc3339(civil_from_seconds(seconds_), nanosecond_, "+00:00");
}

std::string Timestamp::to_rfc3339_local() const {
  // The text's offset holds whole minutes, so a zone whose offset had seconds (local mean time, in
  // many zones before the 1970s) is shown at the nearest minute, the clock shifted by that same
  // offset: the text names this very instant.
  const std::int32_t offset = local_offset_seconds(*this);
  // Adding or subtracting 30 before the truncating division rounds to the nearest minute on both
  // sides of zero: 29143 gives 486 (+08:06), -17762 gives -296 (-04:56).
  const std::int32_t minutes = (offset < 0 ? offset - 30 : offset + 30) / 60;
  return rfc3339(civil_from_seconds(seconds_ + minutes * 60), nanosecond_, offset_text(minutes * 60));
}

std::int32_t local_offset_seconds(Timestamp instant) {
  const auto seconds = static_cast<std::time_t>(instant.seconds_since_epoch());
  std::tm fields{};
  if (localtime_r(&seconds, &fields) == nullptr) return 0;
  return static_cast<std::int32_t>(fields.tm_gmtoff);
}

LocalDateTime to_local(Timestamp instant) {
  const std::int32_t offset = local_offset_seconds(instant);
  // Uses the exact offset, seconds included, unlike to_rfc3339_local, so the two clock readings
  // can differ by up to 30 seconds.
  const Civil civil = civil_from_seconds(instant.seconds_since_epoch() + offset);
  return {civil.date, civil.hour, civil.minute, civil.second, instant.nanosecond(), offset};
}

}  // namespace zantel_lib::platform::time
