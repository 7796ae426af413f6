/*
 * Converts dates between calendar fields, a count of days from 1970-01-01 and text. Weekdays are
 * computed from the day count. Parsing ends in from_ymd(), which refuses days that do not exist,
 * whereas from_days_since_epoch() fills the fields without a range check. Text in the
 * ten-character form is read directly and any other layout goes through the scanner.
 */
#include "platform/time/date.h"

#include "platform/time/scanner.h"

namespace zantel_lib::platform::time {

namespace {

bool is_leap(std::int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Rounds down where "/" rounds toward zero: -1 over 400 gives -1, so the remainder within an era
// is never negative.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

}  // namespace

std::optional<Date> Date::from_ymd(std::int64_t year, std::int64_t month, std::int64_t day) {
  static constexpr unsigned kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be checked before it indexes the table below.
  if (year < kMinYear || year > kMaxYear || month < 1 || month > 12 || day < 1) return std::nullopt;
  const std::int64_t last = kMonthDays[month - 1] + (month == 2 && is_leap(year) ? 1 : 0);
  if (day > last) return std::nullopt;
  return Date(static_cast<std::int32_t>(year), static_cast<unsigned>(month), static_cast<unsigned>(day));
}

// Days-from-civil and civil-from-days in 400-year eras (146097 days each), counted from 0000-03-01
// so that a leap day is the last day of its counted year.
std::int64_t Date::days_since_epoch() const {
  // January and February belong to the counted year that began the March before.
  const std::int64_t y = year_ - (month_ <= 2 ? 1 : 0);
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t year_of_era = y - era * 400;
  // Months count from March as 0, and (153 * m + 2) / 5 is the number of days before month m: 31
  // for April, 61 for May.
  const std::int64_t day_of_year = (153 * (month_ > 2 ? month_ - 3 : month_ + 9) + 2) / 5 + day_ - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // 1970-01-01 has era 4 and day 135080 of it: 584388 + 135080 - 719468 = 0.
  return era * 146097 + day_of_era - 719468;
}

Date Date::from_days_since_epoch(std::int64_t days) {
  const std::int64_t z = days + 719468;
  const std::int64_t era = floor_div(z, 146097);
  const std::int64_t day_of_era = z - era * 146097;
  // The corrections take out leap days before dividing. The era's last day, 146096, becomes 146096
  // - 100 + 4 - 1 = 145999, which gives year 399 and not 400.
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t mp = (5 * day_of_year + 2) / 153;
  const auto day = static_cast<unsigned>(day_of_year - (153 * mp + 2) / 5 + 1);
  const auto month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  return Date(static_cast<std::int32_t>(year), month, day);
}

unsigned Date::days_since_monday() const {
  // 1970-01-01 was a Thursday.
  const std::int64_t since_monday = (days_since_epoch() + 3) % 7;
  // "%" keeps the sign: Sunday 1969-12-28 is day -4, which gives -1 and then 6.
  return static_cast<unsigned>(since_monday < 0 ? since_monday + 7 : since_monday);
}

Date::Text Date::to_inline_text() const {
  Text out;
  char* const start = out.data();
  char* p = start;
  const auto digits = [&p](unsigned value, int count) {
    for (int i = count - 1; i >= 0; --i, value /= 10) p[i] = static_cast<char>('0' + value % 10);
    p += count;
  };
  if (year_ < 0 || year_ > 9999) *p++ = year_ < 0 ? '-' : '+';
  const auto year = static_cast<unsigned>(year_ < 0 ? -std::int64_t{year_} : year_);
  // Year 7 is written "0007" and 12345 takes five digits. Sign, six digits and "-MM-DD" fill the
  // 13 characters exactly.
  digits(year, year > 99999 ? 6 : year > 9999 ? 5 : 4);
  *p++ = '-';
  digits(month_, 2);
  *p++ = '-';
  digits(day_, 2);
  out.set_size(static_cast<std::size_t>(p - start));
  return out;
}

std::string Date::to_string() const {
  return to_inline_text().str();
}

bool Date::has_fixed_form(std::string_view text) {
  // The length test comes first, as it guards the fixed indexes here and below.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  // Every valuation read passes here: the eight digits tested without a loop.
  const auto digit = [text](std::size_t i) { return static_cast<unsigned char>(text[i] - '0') < 10; };
  return digit(0) && digit(1) && digit(2) && digit(3) && digit(5) && digit(6) && digit(8) && digit(9);
}

Result<Date> Date::parse(std::string_view text) {
  // The everyday form, read without the scanner: its only possible fault is a field out of range.
  if (has_fixed_form(text)) {
    const auto two = [text](std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    // "2024-02-05" gives 20 * 100 + 24, 2 and 5.
    if (auto date = from_ymd(two(0) * 100 + two(2), two(5), two(8))) return *date;
    return fail(std::string(detail::kOutOfRange));
  }
  detail::Scanner scanner(text);
  const detail::DateFields fields = scanner.date(detail::Width::Flexible);
  scanner.expect_end();
  if (scanner.failed()) return fail(std::string(scanner.fault()));
  // Tested before from_ymd(), which accepts years far beyond four digits.
  if (fields.year < kFirstTextYear || fields.year > kLastTextYear) {
    return fail(detail::outside_text_years(text, detail::kDateInTextYears));
  }
  // The scanner lets April 31 through; it is refused here.
  if (auto date = from_ymd(fields.year, fields.month, fields.day)) return *date;
  return fail(std::string(detail::kOutOfRange));
}

}  // namespace zantel_lib::platform::time
