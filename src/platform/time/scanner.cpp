/*
 * Reads date and time fields off the front of a text, removing what it accepts. Once a fault is
 * set, number() gives 0 and the expect methods do nothing, so a caller can read a whole layout and
 * ask failed() once at the end. Results read after a fault carry no meaning. Fixed and flexible
 * layouts share the same steps and differ in digit counts and in whether a year may have a sign.
 */
#include "platform/time/scanner.h"

#include <limits>

#include "platform/text/ascii.h"

namespace zantel_lib::platform::time::detail {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::string outside_text_years(std::string_view text, std::string_view expected) {
  return "invalid value: string \"" + std::string(text) + "\", expected " + std::string(expected);
}

bool Scanner::starts_with_ignoring_case(std::string_view word) const {
  return !failed() && text::starts_with_ignoring_case(rest_, word);
}

std::int64_t Scanner::number(std::size_t min_digits, std::size_t max_digits) {
  if (failed()) return 0;
  // Length is judged before content: with two digits required, "5" is too short while "5x" is
  // invalid.
  if (rest_.size() < min_digits) {
    set_fault(kTooShort);
    return 0;
  }
  std::int64_t value = 0;
  std::size_t count = 0;
  while (count < max_digits && count < rest_.size() && is_digit(rest_[count])) {
    const int digit = rest_[count] - '0';
    // Tested before multiplying, so the value cannot overflow: 922337203685477580 may still take a
    // 7 but not an 8.
    if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) {
      set_fault(kOutOfRange);
      return 0;
    }
    value = value * 10 + digit;
    ++count;
  }
  if (count < min_digits) {
    set_fault(kInvalid);
    return 0;
  }
  // Digits are removed only on success; a fault leaves the text where it was.
  rest_.remove_prefix(count);
  return value;
}

std::int64_t Scanner::number_in(std::size_t min_digits, std::size_t max_digits, std::int64_t low,
                                std::int64_t high) {
  const std::int64_t value = number(min_digits, max_digits);
  if (!failed() && (value < low || value > high)) set_fault(kOutOfRange);
  return failed() ? 0 : value;
}

std::int64_t Scanner::year() {
  const char sign = peek();
  // Without a sign at most four digits are taken, so "12345-01-01" leaves a "5" where date()
  // expects the hyphen.
  if (sign != '+' && sign != '-') return number(1, 4);
  skip(1);
  // The digit count is unlimited here; number() itself faults when the value no longer fits.
  const std::int64_t magnitude = number(1, std::numeric_limits<std::size_t>::max());
  return sign == '-' ? -magnitude : magnitude;
}

std::uint32_t Scanner::fraction() {
  const std::size_t before = rest_.size();
  std::int64_t value = number(1, 9);
  if (failed()) return 0;
  // Scales to nanoseconds by the digits taken: ".25" reads 25 and is multiplied by ten seven
  // times, giving 250000000. Digits past the ninth are then dropped without rounding.
  for (std::size_t digits = before - rest_.size(); digits < 9; ++digits) value *= 10;
  while (is_digit(peek())) skip(1);
  return static_cast<std::uint32_t>(value);
}

DateFields Scanner::date(Width width) {
  const bool fixed = width == Width::Fixed;
  DateFields fields;
  fields.year = fixed ? number(4, 4) : year();
  expect('-');
  fields.month = number_in(fixed ? 2 : 1, 2, 1, 12);
  expect('-');
  // Checked against 31 whatever the month; whether the day exists is left to the caller.
  fields.day = number_in(fixed ? 2 : 1, 2, 1, 31);
  return fields;
}

TimeFields Scanner::time_of_day(Width width) {
  const std::size_t min_digits = width == Width::Fixed ? 2 : 1;
  TimeFields fields;
  fields.hour = number_in(min_digits, 2, 0, 23);
  expect(':');
  fields.minute = number_in(min_digits, 2, 0, 59);
  expect(':');
  // A leap second (60) has no place on our time line.
  fields.second = number_in(min_digits, 2, 0, 59);
  // The fraction is optional, but a point must be followed by at least one digit.
  if (peek() == '.') {
    skip(1);
    fields.nanosecond = fraction();
  }
  return fields;
}

void Scanner::expect(char c) {
  if (failed()) return;
  if (rest_.empty()) {
    set_fault(kTooShort);
  } else if (rest_.front() != c) {
    set_fault(kInvalid);
  } else {
    rest_.remove_prefix(1);
  }
}

void Scanner::expect_date_time_separator() {
  if (failed()) return;
  const char c = peek();
  if (c == 'T' || c == 't' || c == ' ') {
    skip(1);
  } else {
    set_fault(at_end() ? kTooShort : kInvalid);
  }
}

// Gives seconds east of UTC: "-05:30" is -(5 * 3600 + 30 * 60) = -19800, and "Z" is 0. Without
// colon_required, "+0530" and "+05:30" both pass.
std::int32_t Scanner::utc_offset_seconds(bool colon_required) {
  if (failed()) return 0;
  const char sign = peek();
  if (sign == 'Z' || sign == 'z') {
    skip(1);
    return 0;
  }
  if (sign != '+' && sign != '-') {
    set_fault(at_end() ? kTooShort : kInvalid);
    return 0;
  }
  skip(1);
  const auto hours = number(2, 2);
  if (colon_required) {
    expect(':');
  } else if (peek() == ':') {
    skip(1);
  }
  // Minutes of 60 and above are out of range rather than invalid.
  if (!failed() && rest_.size() >= 2 && rest_[0] >= '6' && is_digit(rest_[0]) && is_digit(rest_[1])) {
    // number() has no upper bound of its own and would take 75 as two good digits.
    set_fault(kOutOfRange);
  }
  const auto minutes = number(2, 2);
  const auto seconds = static_cast<std::int32_t>(hours * 3600 + minutes * 60);
  return sign == '-' ? -seconds : seconds;
}

// Call last: the other methods leave unread text in place without a fault.
void Scanner::expect_end() {
  if (!failed() && !rest_.empty()) set_fault(kTrailing);
}

}  // namespace zantel_lib::platform::time::detail
