// Left-to-right reader shared by the date and time-stamp parsers of this directory (not for other
// modules). The first fault sticks: later reads do nothing and return 0, so a parser reads its
// pattern straight through and asks for the fault once at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zantel_lib::platform::time::detail {

// The parse faults the users see.
inline constexpr std::string_view kOutOfRange = "input is out of range";
inline constexpr std::string_view kInvalid = "input contains invalid characters";
inline constexpr std::string_view kTooShort = "premature end of input";
inline constexpr std::string_view kTrailing = "trailing input";

// What a reader wants instead of a day or an instant outside the text years.
inline constexpr std::string_view kDateInTextYears = "a date in the years 0000 to 9999";
inline constexpr std::string_view kInstantInTextYears = "a date and time in UTC in the years 0000 to 9999";
// The invalid-value error of the record readers, so the refusal reads alike wherever it is met. A
// text that got this far holds nothing that would need escaping.
std::string outside_text_years(std::string_view text, std::string_view expected);

// Flexible: a year of one to four digits (or a sign and digits), other fields of one or two digits.
// Fixed: a four-digit year and two-digit fields.
enum class Width { Flexible, Fixed };

struct DateFields {
  std::int64_t year = 0;
  std::int64_t month = 0;
  std::int64_t day = 0;
};

struct TimeFields {
  std::int64_t hour = 0;
  std::int64_t minute = 0;
  std::int64_t second = 0;
  std::uint32_t nanosecond = 0;
};

class Scanner {
 public:
  explicit Scanner(std::string_view text) : rest_(text) {}

  bool failed() const { return !fault_.empty(); }
  std::string_view fault() const { return fault_; }
  void set_fault(std::string_view fault) {
    if (fault_.empty()) fault_ = fault;
  }

  // The next character, or '\0' at the end (or after a fault).
  char peek() const { return failed() || rest_.empty() ? '\0' : rest_.front(); }
  bool at_end() const { return rest_.empty(); }
  void skip(std::size_t count) {
    if (!failed()) rest_.remove_prefix(count);
  }
  bool starts_with_ignoring_case(std::string_view word) const;

  // Between min_digits and max_digits decimal digits. Fewer characters left than min_digits is a
  // premature end; a non-digit among the first min_digits is an invalid character.
  std::int64_t number(std::size_t min_digits, std::size_t max_digits);
  // number() that must also lie in [low, high].
  std::int64_t number_in(std::size_t min_digits, std::size_t max_digits, std::int64_t low, std::int64_t high);
  // One to four digits, or a sign followed by any number of digits.
  std::int64_t year();
  // Digits after a decimal point as nanoseconds; digits past the ninth are read and dropped.
  std::uint32_t fraction();
  // year "-" month "-" day, month and day range-checked (the day against 31 only).
  DateFields date(Width width);
  // hours ":" minutes ":" seconds, then an optional "." and fraction.
  TimeFields time_of_day(Width width);
  void expect(char c);
  // One of the date/time separators "T", "t" or a blank.
  void expect_date_time_separator();
  // Z or z, or a sign with two-digit hours and minutes; the colon between them is required or optional.
  std::int32_t utc_offset_seconds(bool colon_required);
  void expect_end();

 private:
  std::string_view rest_;
  std::string_view fault_;
};

}  // namespace zantel_lib::platform::time::detail
