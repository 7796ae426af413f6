/*
 * Checks how UTC instants are read from text, written back and shown in local time, mostly through
 * tables of fixed cases. Both reading tables go through one helper that takes the parser as a
 * function pointer, so the lenient and the strict reader are held to the same standard: an exact Z
 * text or an exact error message. The writing tests feed their output back into the readers, which
 * ties each text to its instant in both directions. The local tests change TZ for the whole
 * process, and their fixture restores it after each one.
 */
#include "platform/time/timestamp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/time/clock.h"

namespace zantel_lib::platform::time {
namespace {

// An empty fault marks a case that must succeed; an empty utc alone does not make a case a
// failure.
struct ReadCase {
  std::string_view text;
  std::string_view utc;  // written back with Z, or empty when the text must fail
  // Owned rather than viewed, because outside_years builds its message at run time and a view of
  // that temporary would dangle.
  std::string fault = {};
};

std::string outside_years(std::string_view text) {
  return "invalid value: string \"" + std::string(text) +
         "\", expected a date and time in UTC in the years 0000 to 9999";
}

// ASSERT leaves only this helper, so the caller's loop still runs the remaining cases. The
// streamed error() or value is evaluated only when the assertion has failed, which is when that
// side of the result exists.
void expect_reads(Result<Timestamp> (*read)(std::string_view), const ReadCase& c) {
  auto instant = read(c.text);
  if (c.fault.empty()) {
    ASSERT_TRUE(instant) << c.text << ": " << instant.error().message();
    EXPECT_EQ(instant->to_rfc3339_z(), c.utc) << c.text;
  } else {
    ASSERT_FALSE(instant) << c.text << " read as " << instant->to_rfc3339_z();
    EXPECT_EQ(instant.error().message(), c.fault) << c.text;
  }
}

TEST(Timestamp, LenientReadingConvertsToUtc) {
  // The offset is subtracted to reach UTC: 00:30 at +0800 is 16:30 on the day before, and 23:30 at
  // -01:00 on 31 December is 00:30 on 1 January. Date and time fields may have one digit, but the
  // offset hour needs two, so +8:00 fails. Fraction digits past the ninth are cut off, not
  // rounded.
  const ReadCase cases[] = {
      {"2024-05-01T10:30:00+02:00", "2024-05-01T08:30:00Z"},
      {"2024-05-01 08:30:00Z", "2024-05-01T08:30:00Z"},
      {"2024-05-01t08:30:00z", "2024-05-01T08:30:00Z"},
      {"2024-05-01 08:30:00 UTC", "2024-05-01T08:30:00Z"},
      {"2024-05-01T08:30:00utc", "2024-05-01T08:30:00Z"},
      {"2024-05-01T00:30:00+0800", "2024-04-30T16:30:00Z"},
      {"2024-05-01T08:30:00-05:30", "2024-05-01T14:00:00Z"},
      {"2024-12-31T23:30:00-01:00", "2025-01-01T00:30:00Z"},
      {"2024-5-1T8:30:0Z", "2024-05-01T08:30:00Z"},
      {"2024-05-01T08:30:00.25Z", "2024-05-01T08:30:00.250Z"},
      {"2024-05-01T08:30:00.000001Z", "2024-05-01T08:30:00.000001Z"},
      {"2024-05-01T08:30:00.1234567Z", "2024-05-01T08:30:00.123456700Z"},
      {"2024-05-01T08:30:00.12345678912Z", "2024-05-01T08:30:00.123456789Z"},
      {"2024-05-01T08:30:00.000Z", "2024-05-01T08:30:00Z"},
      {"", "", "premature end of input"},
      {"2024-05-01", "", "premature end of input"},
      {"2024-05-01 08:30:00", "", "premature end of input"},
      {"2024-05-01T08:30:00+08", "", "premature end of input"},
      {"2024-05-01T08:30:00+08:0", "", "premature end of input"},
      {"2024-05-01X08:30:00Z", "", "input contains invalid characters"},
      {"2024-05-01T08:30Z", "", "input contains invalid characters"},
      {"2024-05-01T08:30:00.Z", "", "input contains invalid characters"},
      {"2024-05-01T08:30:00+8:00", "", "input contains invalid characters"},
      {"2024-05-01T08:30:00 GMT", "", "input contains invalid characters"},
      {"2024-05-01T08:30:00Zjunk", "", "trailing input"},
      {"2024-05-01T08:30:00+02:00:00", "", "trailing input"},
      {"2024-05-01T24:00:00Z", "", "input is out of range"},
      {"2024-05-01T08:60:00Z", "", "input is out of range"},
      {"2024-05-01T08:30:60Z", "", "input is out of range"},
      {"2024-05-01T08:30:00+08:60", "", "input is out of range"},
      {"2024-05-01T08:30:00+24:00", "", "input is out of range"},
      {"2024-02-30T08:30:00Z", "", "input is out of range"},
      // The UTC instant must lie in the years its text can be read back in, whatever the local date.
      {"0000-01-01T00:00:00Z", "0000-01-01T00:00:00Z"},
      {"9999-12-31T23:59:59.999999999Z", "9999-12-31T23:59:59.999999999Z"},
      {"+10000-01-01T00:30:00+01:00", "9999-12-31T23:30:00Z"},
      {"-1-12-31T23:30:00-01:00", "0000-01-01T00:30:00Z"},
      {"9999-12-31T23:59:59-01:00", "", outside_years("9999-12-31T23:59:59-01:00")},
      {"0000-01-01T00:00:00+01:00", "", outside_years("0000-01-01T00:00:00+01:00")},
      {"+10000-01-01T00:00:00Z", "", outside_years("+10000-01-01T00:00:00Z")},
      {"-262143-01-01T00:00:00Z", "", outside_years("-262143-01-01T00:00:00Z")},
  };
  for (const auto& c : cases) expect_reads(&Timestamp::parse_rfc3339, c);
}

TEST(Timestamp, StrictReadingTakesOnlyTheStoredForm) {
  // Strict still takes a space or a lower-case t and z, but wants full-width fields, a colon in
  // the offset and no UTC word. The offset's range is checked before the end of the text, so
  // +24:00x is out of range rather than trailing input.
  const ReadCase cases[] = {
      {"2024-05-01T08:30:00+00:00", "2024-05-01T08:30:00Z"},
      {"2024-05-01 08:30:00.120+00:00", "2024-05-01T08:30:00.120Z"},
      {"2024-05-01t10:30:00+02:00", "2024-05-01T08:30:00Z"},
      {"2024-05-01T08:30:00z", "2024-05-01T08:30:00Z"},
      {"2024-05-01T03:00:00-05:30", "2024-05-01T08:30:00Z"},
      {"2024-05-01 08:30:00", "", "premature end of input"},
      {"2024-05-01T08:30:00+02", "", "premature end of input"},
      {"2024-5-01T08:30:00Z", "", "input contains invalid characters"},
      {"24-05-01T08:30:00Z", "", "input contains invalid characters"},
      {"2024-05-01T8:30:00Z", "", "input contains invalid characters"},
      {"2024-05-01T08:30:00+0200", "", "input contains invalid characters"},
      {"2024-05-01T08:30:00 UTC", "", "input contains invalid characters"},
      {"2024-05-01T08:30:00Z ", "", "trailing input"},
      {"2024-05-01T08:30:00+24:00", "", "input is out of range"},
      {"2024-05-01T08:30:00+24:00x", "", "input is out of range"},
      {"2023-02-29T08:30:00Z", "", "input is out of range"},
      {"9999-12-31T23:59:59.999+00:00", "9999-12-31T23:59:59.999Z"},
      {"9999-12-31T23:59:59-01:00", "", outside_years("9999-12-31T23:59:59-01:00")},
      {"0000-01-01T00:00:00+01:00", "", outside_years("0000-01-01T00:00:00+01:00")},
  };
  for (const auto& c : cases) expect_reads(&Timestamp::parse_rfc3339_strict, c);
}

TEST(Timestamp, WritersShowTheFewestFractionDigitsThatHoldTheValue) {
  struct Case {
    std::int64_t seconds;
    // Counts forward from seconds even before 1970: -1 with 500'000'000 is half a second before
    // the epoch, written 23:59:59.500.
    std::uint32_t nanosecond;
    std::string_view z;
    std::string_view utc_offset;
  };
  // Fractions are written with 0, 3, 6 or 9 digits, the shortest of these that loses nothing.
  // 120'000'000 gives .120, 1'000 gives .000001, and 123'456'700 needs seven digits and so gets
  // nine.
  const Case cases[] = {
      {1714552200, 0, "2024-05-01T08:30:00Z", "2024-05-01T08:30:00+00:00"},
      {1714552200, 120'000'000, "2024-05-01T08:30:00.120Z", "2024-05-01T08:30:00.120+00:00"},
      {1714552200, 500'000'000, "2024-05-01T08:30:00.500Z", "2024-05-01T08:30:00.500+00:00"},
      {1714552200, 1'000, "2024-05-01T08:30:00.000001Z", "2024-05-01T08:30:00.000001+00:00"},
      {1741508130, 123'456'700, "2025-03-09T08:15:30.123456700Z", "2025-03-09T08:15:30.123456700+00:00"},
      {-1, 500'000'000, "1969-12-31T23:59:59.500Z", "1969-12-31T23:59:59.500+00:00"},
  };
  for (const auto& c : cases) {
    const Timestamp instant = Timestamp::from_unix(c.seconds, c.nanosecond);
    EXPECT_EQ(instant.to_rfc3339_z(), c.z);
    EXPECT_EQ(instant.to_rfc3339_utc_offset(), c.utc_offset);
    EXPECT_EQ(Timestamp::parse_rfc3339_strict(c.utc_offset), instant);
    EXPECT_EQ(Timestamp::parse_rfc3339(c.z), instant);
  }
  EXPECT_EQ(Timestamp::from_unix(1714552200).utc_date().to_string(), "2024-05-01");
}

// Runs with the process time zone set to `zone`, restoring the previous one afterwards.
class LocalZone : public ::testing::Test {
 protected:
  // Copies the value, since the pointer from getenv may stop being valid once setenv runs.
  void SetUp() override {
    if (const char* zone = std::getenv("TZ")) saved_ = zone;
  }
  void TearDown() override {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      // A variable that was absent is removed again; setting it to an empty string would select
      // UTC instead of the system's default zone.
      unsetenv("TZ");
    }
    tzset();
  }
  // Affects the whole process, so no other thread may be using local time meanwhile. Without tzset
  // the C library may go on using the zone it loaded earlier.
  static void use(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }

 private:
  // Empty when TZ was not set at all, which differs from TZ set to an empty string.
  std::optional<std::string> saved_;
};

TEST_F(LocalZone, LocalFormsCarryTheNumericOffset) {
  const Timestamp instant = Timestamp::from_unix(1714552200, 250'000'000);  // 2024-05-01T08:30:00.250Z
  struct Case {
    const char* zone;
    std::string_view text;
  };
  // POSIX zone strings give what is added to local time to reach UTC, so their sign is the reverse
  // of the written offset: <+0530>-5:30 lies east, and 08:30 UTC becomes 14:00 there.
  const Case cases[] = {
      {"<+0530>-5:30", "2024-05-01T14:00:00.250+05:30"}, {"<-03>3", "2024-05-01T05:30:00.250-03:00"},
      {"UTC0", "2024-05-01T08:30:00.250+00:00"},         {"<+14>-14", "2024-05-01T22:30:00.250+14:00"},
      {"<-10>10", "2024-04-30T22:30:00.250-10:00"},
  };
  for (const auto& c : cases) {
    use(c.zone);
    EXPECT_EQ(instant.to_rfc3339_local(), c.text) << c.zone;
    // The text carries its own offset, so reading it must give the same instant whatever zone is
    // set.
    EXPECT_EQ(Timestamp::parse_rfc3339(c.text), instant) << c.zone;
  }
  use("<-10>10");
  const LocalDateTime local = to_local(instant);
  EXPECT_EQ(local.date.to_string(), "2024-04-30");
  EXPECT_EQ(local.hour, 22u);
  // Seconds east of UTC, so ten hours west is -10 * 3600.
  EXPECT_EQ(local.utc_offset_seconds, -36000);
}

// Zones once kept local mean time, with offsets in seconds; RFC 3339 offsets have whole minutes.
TEST_F(LocalZone, LocalFormsReadBackToTheSameInstantWhenTheOffsetHasSeconds) {
  struct Case {
    const char* zone;
    std::int64_t seconds;
    std::string_view text;
  };
  // The offset is rounded to whole minutes and the clock time is shifted by the rounded offset,
  // which keeps the instant exact. At 12:00:00 UTC, +00:19:32 becomes +00:20 and the text says
  // 12:20:00, not 12:19:32. The half minute in -00:44:30 goes away from zero, to -00:45.
  const Case cases[] = {
      // +00:19:32 until mid-1937
      {"Europe/Amsterdam", -1041336000, "1937-01-01T12:20:00+00:20"},
      // -00:44:30 until 1972
      {"Africa/Monrovia", -315576000, "1960-01-01T11:15:00-00:45"},
      {"<+0019>-0:19:29", 0, "1970-01-01T00:19:00+00:19"},
      {"<-0044>0:44:31", 0, "1969-12-31T23:15:00-00:45"},
  };
  for (const auto& c : cases) {
    use(c.zone);
    const Timestamp instant = Timestamp::from_unix(c.seconds, 500'000'000);
    // A whole-minute offset would leave the rounding untested. This also stops the test where the
    // system does not know the zone and falls back to UTC.
    ASSERT_NE(local_offset_seconds(instant) % 60, 0) << c.zone;
    const std::string text = instant.to_rfc3339_local();
    // The date and time up to the seconds take 19 characters, so the fraction belongs at index 19,
    // before the offset.
    EXPECT_EQ(text, std::string(c.text).insert(19, ".500")) << c.zone;
    EXPECT_EQ(Timestamp::parse_rfc3339(text), instant) << c.zone << " " << text;
    // Every day of the years around the changes reads back as well.
    for (std::int64_t day = -25000; day < 1000; day += 7) {
      // The hour varies with the day, since 7 and 24 share no factor. For negative days the
      // remainder is negative too, which moves the instant back into the previous day.
      const Timestamp other = Timestamp::from_unix(day * 86400 + 3600 * (day % 24));
      ASSERT_EQ(Timestamp::parse_rfc3339(other.to_rfc3339_local()), other)
          << c.zone << " " << other.to_rfc3339_z();
    }
  }
}

TEST_F(LocalZone, TodayFollowsTheClockInEachZone) {
  // At +14 the local date is ahead of the UTC date from 10:00 UTC onwards, so mixing up the two
  // dates shows for most of the day.
  use("<+14>-14");
  // Must be read before both dates, and after must be read behind them, so that the two readings
  // enclose whatever instant each date was taken from.
  const Timestamp before = now_utc();
  const Date local = today_local();
  const Date utc = today_utc();
  const Timestamp after = now_utc();
  // The clock may pass midnight between the readings, so accept either side.
  EXPECT_TRUE(local == to_local(before).date || local == to_local(after).date);
  EXPECT_TRUE(utc == before.utc_date() || utc == after.utc_date());
  EXPECT_LE(before, after);
  // A real clock reading can have any fraction, so this fails if writing drops digits the clock
  // supplied.
  EXPECT_EQ(Timestamp::parse_rfc3339(before.to_rfc3339_z()), before);
}

}  // namespace
}  // namespace zantel_lib::platform::time
