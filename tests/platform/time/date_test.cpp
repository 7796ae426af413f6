/*
 * Checks Date from three sides: text to date and back, day counts from 1970-01-01, and week
 * arithmetic. Parsing is looser than writing, since it takes single digits and a plus sign but
 * to_string() pads with zeros. It is also narrower than the type, which holds years well outside
 * the 0000 to 9999 that parse accepts. The long day-count loop ties from_ymd, the parts of a date,
 * its order and its day number together.
 */
#include "platform/time/date.h"

#include <gtest/gtest.h>

namespace zantel_lib::platform::time {
namespace {

// Shorthand for dates known to exist; value() is taken without a check, so an impossible date does
// not belong here.
Date ymd(int year, int month, int day) {
  return Date::from_ymd(year, month, day).value();
}

TEST(Date, ParsesYearMonthDayAndWritesItZeroPadded) {
  struct Case {
    std::string_view text;
    std::string written;
  };
  const Case cases[] = {
      {"2024-02-05", "2024-02-05"}, {"2024-2-5", "2024-02-05"},   {"2024-02-29", "2024-02-29"},
      {"2000-02-29", "2000-02-29"}, {"0-1-1", "0000-01-01"},      {"99-12-31", "0099-12-31"},
      {"+2024-1-9", "2024-01-09"},  {"9999-12-31", "9999-12-31"}, {"+0-1-1", "0000-01-01"},
  };
  for (const auto& c : cases) {
    auto date = Date::parse(c.text);
    ASSERT_TRUE(date) << c.text << ": " << date.error().message();
    EXPECT_EQ(date->to_string(), c.written) << c.text;
  }
  EXPECT_EQ(*Date::parse("2024-2-5"), ymd(2024, 2, 5));
  // The widest texts, written without a heap allocation.
  EXPECT_EQ(ymd(Date::kMaxYear, 12, 31).to_inline_text().view(), "+262143-12-31");
  // Years outside 0 to 9999 are written with a sign, which also sets them apart from the
  // four-digit form: 9999 has none, 99999 becomes "+99999".
  EXPECT_EQ(ymd(Date::kMinYear, 1, 1).to_inline_text().view(), "-262143-01-01");
  EXPECT_EQ(ymd(99999, 6, 7).to_string(), "+99999-06-07");
  EXPECT_EQ(ymd(9999, 12, 31).to_inline_text().view(), "9999-12-31");
}

TEST(Date, ParseFaultsNameWhatWentWrong) {
  struct Case {
    std::string_view text;
    std::string_view fault;
  };
  // The layout is judged before the calendar, so "2024-02-30x" reports trailing input and not the
  // impossible day. A field stops at its full width: in "2024-123-01" the 3 stands where a dash is
  // due and is an invalid character, but in "2024-01-123" the date is already complete and the 3
  // is trailing.
  const Case cases[] = {
      {"", "premature end of input"},
      {"2024", "premature end of input"},
      {"2024-02", "premature end of input"},
      {"2024-02-", "premature end of input"},
      {"-", "premature end of input"},
      {"2024/02/05", "input contains invalid characters"},
      {"abcd-01-01", "input contains invalid characters"},
      {"2024-x-01", "input contains invalid characters"},
      {"20245-01-01", "input contains invalid characters"},
      {"2024-123-01", "input contains invalid characters"},
      {" 2024-02-05", "input contains invalid characters"},
      {"2024-02-05x", "trailing input"},
      {"2024-02-05 ", "trailing input"},
      {"2024-02-05T10:00:00", "trailing input"},
      {"2024-01-123", "trailing input"},
      {"2024-02-30x", "trailing input"},
      {"2024-13-01", "input is out of range"},
      {"2024-00-10", "input is out of range"},
      {"2024-01-00", "input is out of range"},
      {"2024-02-32", "input is out of range"},
      {"2024-02-30", "input is out of range"},
      {"2023-02-29", "input is out of range"},
      {"1900-02-29", "input is out of range"},
      {"2024-04-31", "input is out of range"},
      // A day the four-digit form cannot write could be stored but not read back.
      {"+10000-01-01", R"(invalid value: string "+10000-01-01", expected a date in the years 0000 to 9999)"},
      {"-1-03-01", R"(invalid value: string "-1-03-01", expected a date in the years 0000 to 9999)"},
      {"-0001-01-01", R"(invalid value: string "-0001-01-01", expected a date in the years 0000 to 9999)"},
      {"+300000-01-01",
       R"(invalid value: string "+300000-01-01", expected a date in the years 0000 to 9999)"},
      // A year beyond any integer is out of range before it is a year.
      {"+99999999999999999999-01-01", "input is out of range"},
  };
  for (const auto& c : cases) {
    auto date = Date::parse(c.text);
    ASSERT_FALSE(date) << c.text;
    EXPECT_EQ(date.error().message(), c.fault) << c.text;
  }
}

// The fixed form is what to_string() writes back unchanged, so a reader may take it as canonical.
TEST(Date, FixedFormIsExactlyTheFourTwoTwoDigitLayout) {
  struct Case {
    std::string_view text;
    bool fixed;
  };
  // Only the layout is judged, so 2024-02-30 has the fixed form although there is no such day.
  const Case cases[] = {
      {"2024-02-05", true},   {"0000-01-01", true},  {"2024-02-30", true},  {"2024-2-05", false},
      {"2024-02-5", false},   {"+202-01-01", false}, {"-001-01-01", false}, {"20x4-01-01", false},
      {"2024-02-05 ", false}, {"2024/02/05", false}, {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Date::has_fixed_form(c.text), c.fixed) << c.text;
    auto date = Date::parse(c.text);
    // A text of fixed form may still fail to parse, so the round trip is checked only for real
    // dates.
    if (c.fixed && date) {
      EXPECT_EQ(date->to_string(), c.text);
    }
  }
}

TEST(Date, DayCountsRoundTripAcrossErasAndTheEpoch) {
  EXPECT_EQ(ymd(1970, 1, 1).days_since_epoch(), 0);
  // Thirty years of 365 days plus 7 leap days make 10957 up to 2000-01-01; January's 31 and
  // February's 29 add 60, which gives 11017.
  EXPECT_EQ(ymd(2000, 3, 1).days_since_epoch(), 11017);
  EXPECT_EQ(ymd(1969, 12, 31).days_since_epoch(), -1);
  // Five 400-year spans of 146097 days before 2000-03-01: 11017 - 730485 = -719468.
  EXPECT_EQ(ymd(0, 3, 1).days_since_epoch(), -719468);
  // One day before the loop's first, so the order check holds from the first round on.
  Date previous = Date::from_days_since_epoch(-800'001);
  // Reaches about 2190 years to either side of 1970, and so passes through year 0 into negative
  // years and over several 400-year spans.
  for (std::int64_t days = -800'000; days <= 800'000; ++days) {
    const Date date = Date::from_days_since_epoch(days);
    ASSERT_EQ(date.days_since_epoch(), days);
    ASSERT_LT(previous, date);
    // Rebuilding the date from its parts catches a split that gives a wrong month or day even
    // where the day count is right.
    ASSERT_EQ(Date::from_ymd(date.year(), date.month(), date.day()), date);
    previous = date;
  }
}

TEST(Date, WeekAndDayArithmetic) {
  struct Case {
    Date date;
    unsigned since_monday;
    Date monday;
  };
  // Dates before 1970 have negative day numbers, where a plain remainder goes wrong: 1969-12-28 is
  // day -4, and counted from a Thursday, (-4 + 3) % 7 is -1 in C++ while the right answer is 6.
  const Case cases[] = {
      {ymd(2024, 3, 4), 0, ymd(2024, 3, 4)},  // a Monday
      {ymd(2024, 3, 6), 2, ymd(2024, 3, 4)},
      {ymd(2024, 3, 10), 6, ymd(2024, 3, 4)},  // a Sunday
      {ymd(2024, 3, 11), 0, ymd(2024, 3, 11)},
      {ymd(1970, 1, 1), 3, ymd(1969, 12, 29)},  // a Thursday
      {ymd(1969, 12, 28), 6, ymd(1969, 12, 22)},
      {ymd(2025, 1, 1), 2, ymd(2024, 12, 30)},  // the week spans the year end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.date.days_since_monday(), c.since_monday) << c.date.to_string();
    // Made signed before the minus, since negating an unsigned 2 would wrap round to a huge number
    // instead of giving -2.
    EXPECT_EQ(c.date.add_days(-std::int64_t{c.date.days_since_monday()}), c.monday) << c.date.to_string();
  }
  EXPECT_EQ(ymd(2024, 3, 1) - ymd(2024, 2, 1), 29);
  EXPECT_EQ(ymd(2024, 2, 1) - ymd(2024, 3, 1), -29);
  // Crosses the leap February: June 30 is day 182 of 2024, and 182 - 180 leaves day 2.
  EXPECT_EQ(ymd(2024, 6, 30).add_days(-180), ymd(2024, 1, 2));
  EXPECT_EQ(ymd(2023, 12, 31).add_days(1), ymd(2024, 1, 1));
}

}  // namespace
}  // namespace zantel_lib::platform::time
