// Calendar dates of the proleptic Gregorian calendar: valuation days, event days, week keys.
// Read from and written as "%Y-%m-%d" text. A value type; safe to use from any thread.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/error/error.h"
#include "platform/text/inline_text.h"

namespace zantel_lib::platform::time {

class Date {
 public:
  static constexpr std::int32_t kMinYear = -262143;
  static constexpr std::int32_t kMaxYear = 262143;
  // The years of the four-digit text form. The readers refuse a day or an instant outside them, so
  // whatever they give can be stored and read back.
  static constexpr std::int32_t kFirstTextYear = 0;
  static constexpr std::int32_t kLastTextYear = 9999;

  // 1970-01-01.
  constexpr Date() = default;

  // None when the day does not exist in the calendar or the year is outside [kMinYear, kMaxYear].
  static std::optional<Date> from_ymd(std::int64_t year, std::int64_t month, std::int64_t day);
  // The day `days` after 1970-01-01 (before it when negative).
  static Date from_days_since_epoch(std::int64_t days);

  // "%Y-%m-%d" with nothing after the day: a year of one to four digits (or a sign and digits),
  // month and day of one or two digits. Faults: "premature end of input", "input contains invalid
  // characters", "trailing input", "input is out of range" (a field or the day outside its range),
  // and for a day outside the text years the invalid-value error of the record readers
  // ("invalid value: string \"+10000-01-01\", expected a date in the years 0000 to 9999").
  static Result<Date> parse(std::string_view text);
  // True when `text` is laid out as "YYYY-MM-DD" in digits, as to_string() writes the years 0 to 9999;
  // whether that day exists is parse()'s to say. A text of this form that parses is the date's only
  // spelling.
  static bool has_fixed_form(std::string_view text);

  std::int32_t year() const { return year_; }
  unsigned month() const { return month_; }
  unsigned day() const { return day_; }

  std::int64_t days_since_epoch() const;
  Date add_days(std::int64_t days) const { return from_days_since_epoch(days_since_epoch() + days); }
  // 0 for a Monday through 6 for a Sunday.
  unsigned days_since_monday() const;

  // A sign, six year digits and the two fields fit.
  using Text = text::InlineText<13>;

  // "2024-02-05"; a year outside 0..9999 with its sign and at least four digits ("+10000-01-01").
  std::string to_string() const;
  // The same text without a heap allocation.
  Text to_inline_text() const;

  friend constexpr auto operator<=>(const Date&, const Date&) = default;
  // Whole days from `b` to `a`.
  friend std::int64_t operator-(const Date& a, const Date& b) {
    return a.days_since_epoch() - b.days_since_epoch();
  }

 private:
  constexpr Date(std::int32_t year, unsigned month, unsigned day) : year_(year), month_(month), day_(day) {}

  // Field order makes the defaulted comparison chronological.
  std::int32_t year_ = 1970;
  unsigned month_ = 1;
  unsigned day_ = 1;
};

}  // namespace zantel_lib::platform::time
