// A model of the calendar and of the date and date-time texts, written apart from the time library,
// for the time fuzz target: which texts each reader takes and the day or instant they name, and the
// text each writer must give. Days are counted year by year from year 0 (not in 400-year eras as the
// library counts them).
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zantel_fuzz::time_oracle {

inline std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

inline bool leap(std::int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

inline int month_length(std::int64_t year, std::int64_t month) {
  static constexpr int kLength[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return kLength[month - 1] + (month == 2 && leap(year) ? 1 : 0);
}

// Days from 0000-01-01 to the first day of `year`: 365 a year and one for each leap year before it.
inline std::int64_t days_before_year(std::int64_t year) {
  return 365 * year + floor_div(year + 3, 4) - floor_div(year + 99, 100) + floor_div(year + 399, 400);
}

inline const std::int64_t kEpochDays = days_before_year(1970);

inline std::int64_t days_since_epoch(std::int64_t year, std::int64_t month, std::int64_t day) {
  std::int64_t days = days_before_year(year) - kEpochDays + day - 1;
  for (std::int64_t m = 1; m < month; ++m) days += month_length(year, m);
  return days;
}

struct Civil {
  std::int64_t year, month, day, hour, minute, second;
};

inline Civil civil_of(std::int64_t seconds) {
  const std::int64_t days = floor_div(seconds, 86400);
  const std::int64_t of_day = seconds - days * 86400;
  // An estimate never past the year, which is then counted up to.
  std::int64_t year = 1970 + (days >= 0 ? days / 366 : floor_div(days, 365) - 1);
  while (days_before_year(year + 1) - kEpochDays <= days) ++year;
  std::int64_t rest = days - (days_before_year(year) - kEpochDays);
  std::int64_t month = 1;
  while (rest >= month_length(year, month)) rest -= month_length(year, month++);
  return {year, month, rest + 1, of_day / 3600, of_day / 60 % 60, of_day % 60};
}

inline std::string pad(std::int64_t value, int width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

inline std::string date_text(std::int64_t year, std::int64_t month, std::int64_t day) {
  const std::string sign = year < 0 ? "-" : year > 9999 ? "+" : "";
  return sign + pad(year, 4) + "-" + pad(month, 2) + "-" + pad(day, 2);
}

inline std::string offset_text(std::int64_t seconds) {
  return (seconds < 0 ? "-" : "+") + pad(seconds / 3600, 2) + ":" + pad(seconds / 60 % 60, 2);
}

// The writers' form: the fraction in 3, 6 or 9 digits, the fewest that hold it, and none for zero.
inline std::string instant_text(std::int64_t seconds, std::uint32_t nanosecond, std::string_view zone) {
  const Civil c = civil_of(seconds);
  std::string text = date_text(c.year, c.month, c.day) + "T" + pad(c.hour, 2) + ":" + pad(c.minute, 2) + ":" +
                     pad(c.second, 2);
  if (nanosecond != 0) {
    std::string fraction = pad(nanosecond, 9);
    while (fraction.size() > 3 && fraction.ends_with("000")) fraction.resize(fraction.size() - 3);
    text += "." + fraction;
  }
  return text + std::string(zone);
}

// ---- the readers ----

struct Cursor {
  std::string_view rest;
  bool ok = true;

  bool take(char c) {
    if (!ok || rest.empty() || rest.front() != c) return ok = false;
    rest.remove_prefix(1);
    return true;
  }
  bool take_any(std::string_view set) {
    if (!ok || rest.empty() || set.find(rest.front()) == std::string_view::npos) return ok = false;
    rest.remove_prefix(1);
    return true;
  }
  // Greedy: as many digits as there are, up to `most`; fewer than `least` fails. Values saturate far
  // beyond any year a reader keeps.
  std::int64_t digits(std::size_t least, std::size_t most) {
    std::size_t n = 0;
    std::int64_t value = 0;
    while (ok && n < most && n < rest.size() && rest[n] >= '0' && rest[n] <= '9') {
      value = std::min<std::int64_t>(value * 10 + (rest[n] - '0'), 1'000'000'000'000);
      ++n;
    }
    if (n < least) ok = false;
    if (ok) rest.remove_prefix(n);
    return value;
  }
};

struct Day {
  std::int64_t year, month, day;
};

// Year, month and day; `fixed` wants 4, 2 and 2 digits, otherwise 1 to 4 (or a sign and any number),
// 1 or 2 and 1 or 2. The day must exist.
inline std::optional<Day> read_day(Cursor& in, bool fixed) {
  Day d{};
  if (!fixed && !in.rest.empty() && (in.rest[0] == '+' || in.rest[0] == '-')) {
    const bool negative = in.rest[0] == '-';
    in.rest.remove_prefix(1);
    d.year = in.digits(1, std::string_view::npos);
    if (negative) d.year = -d.year;
  } else {
    d.year = in.digits(fixed ? 4 : 1, 4);
  }
  in.take('-');
  d.month = in.digits(fixed ? 2 : 1, 2);
  in.take('-');
  d.day = in.digits(fixed ? 2 : 1, 2);
  if (!in.ok || d.month < 1 || d.month > 12 || d.day < 1 || d.year < -300000 || d.year > 300000 ||
      d.day > month_length(d.year, d.month))
    return std::nullopt;
  return d;
}

// What Date::parse takes: the flexible day alone, in the years 0 to 9999.
inline std::optional<Day> read_date(std::string_view text) {
  Cursor in{text};
  const auto d = read_day(in, false);
  if (!d || !in.rest.empty() || d->year < 0 || d->year > 9999) return std::nullopt;
  return d;
}

struct Instant {
  std::int64_t seconds;
  std::uint32_t nanosecond;
};

// What the two date-time readers take, as the UTC instant, which must lie in the years 0 to 9999.
inline std::optional<Instant> read_instant(std::string_view text, bool strict) {
  Cursor in{text};
  const auto d = read_day(in, strict);
  if (!d) return std::nullopt;
  in.take_any("Tt ");
  const std::size_t least = strict ? 2 : 1;
  const std::int64_t hour = in.digits(least, 2);
  in.take(':');
  const std::int64_t minute = in.digits(least, 2);
  in.take(':');
  const std::int64_t second = in.digits(least, 2);
  if (!in.ok || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  std::uint32_t nanosecond = 0;
  if (!in.rest.empty() && in.rest[0] == '.') {
    in.rest.remove_prefix(1);
    const std::size_t before = in.rest.size();
    in.digits(1, std::string_view::npos);
    if (!in.ok) return std::nullopt;
    const std::string_view all = text.substr(text.size() - before, before - in.rest.size());
    std::string nine(all.substr(0, 9));
    nine.resize(9, '0');
    nanosecond = static_cast<std::uint32_t>(std::stoul(nine));
  }
  std::int64_t offset = 0;
  if (!strict) {
    while (!in.rest.empty() && in.rest[0] == ' ') in.rest.remove_prefix(1);
  }
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  if (!strict && in.rest.size() >= 3 && upper(in.rest[0]) == 'U' && upper(in.rest[1]) == 'T' &&
      upper(in.rest[2]) == 'C') {
    in.rest.remove_prefix(3);
  } else if (!in.rest.empty() && (in.rest[0] == 'Z' || in.rest[0] == 'z')) {
    in.rest.remove_prefix(1);
  } else {
    if (in.rest.empty() || (in.rest[0] != '+' && in.rest[0] != '-')) return std::nullopt;
    const bool negative = in.rest[0] == '-';
    in.rest.remove_prefix(1);
    const std::int64_t hours = in.digits(2, 2);
    if (strict) {
      in.take(':');
    } else if (!in.rest.empty() && in.rest[0] == ':') {
      in.rest.remove_prefix(1);
    }
    const std::int64_t minutes = in.digits(2, 2);
    if (!in.ok || minutes > 59 || hours > (strict ? 23 : 99)) return std::nullopt;
    offset = (negative ? -1 : 1) * (hours * 3600 + minutes * 60);
    if (offset <= -86400 || offset >= 86400) return std::nullopt;
  }
  if (!in.ok || !in.rest.empty()) return std::nullopt;
  const std::int64_t utc =
      days_since_epoch(d->year, d->month, d->day) * 86400 + hour * 3600 + minute * 60 + second - offset;
  const std::int64_t first = days_since_epoch(0, 1, 1) * 86400;
  const std::int64_t last = days_since_epoch(10000, 1, 1) * 86400 - 1;
  if (utc < first || utc > last) return std::nullopt;
  return Instant{utc, nanosecond};
}

}  // namespace zantel_fuzz::time_oracle
