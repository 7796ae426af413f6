// The baselines' own calendar and rate of return: day numbers of "YYYY-MM-DD" texts, the local date,
// and the annual rate (XIRR) of dated cash flows by Newton's method from 0.1, then from -0.99 to 0.99 in
// hundredths, as a plain program would write them. Nothing of the product.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plain {

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
inline std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The day number of a "YYYY-MM-DD" text, or none.
inline std::optional<std::int64_t> day_of(std::string_view t) {
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
  const auto digits = [&](std::size_t at, std::size_t n) {
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
      if (t[i] < '0' || t[i] > '9') return -1;
      v = v * 10 + (t[i] - '0');
    }
    return v;
  };
  const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
  if (y < 0 || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
  return days_from_civil(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
}

// The day numbers of "YYYY-MM-DD" texts read one after another: a text in the month of the one before
// costs its day's two digits.
class DayReader {
 public:
  std::optional<std::int64_t> operator()(std::string_view t) {
    if (t.size() == 10 && month_ == t.substr(0, 8) && t[8] >= '0' && t[8] <= '3' && t[9] >= '0' &&
        t[9] <= '9') {
      const int d = (t[8] - '0') * 10 + (t[9] - '0');
      if (d >= 1 && d <= 31) return first_ + d - 1;
    }
    const auto day = day_of(t);
    if (day) {
      month_.assign(t.substr(0, 8));
      first_ = *day - ((t[8] - '0') * 10 + (t[9] - '0') - 1);
    }
    return day;
  }

 private:
  std::string month_;       // "YYYY-MM-" of the text read last
  std::int64_t first_ = 0;  // the day number of its month's first
};

inline std::int64_t today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return days_from_civil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                         static_cast<unsigned>(local.tm_mday));
}

inline std::string text_of(std::int64_t day) {
  // civil_from_days
  day += 719468;
  const std::int64_t era = (day >= 0 ? day : day - 146096) / 146097;
  const auto doe = static_cast<unsigned>(day - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
  if (y < 0 || y > 9999) {
    char out[32];
    std::snprintf(out, sizeof out, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
    return out;
  }
  const auto year = static_cast<unsigned>(y);
  const auto digit = [](unsigned v) { return static_cast<char>('0' + v % 10); };
  return {
      digit(year / 1000), digit(year / 100), digit(year / 10), digit(year), '-', digit(m / 10), digit(m), '-',
      digit(d / 10),      digit(d)};
}

struct Flow {
  std::int64_t day;
  double amount;
};

inline std::optional<double> newton(const std::vector<Flow>& flows, std::int64_t first, double rate) {
  for (int step = 0; step < 50; ++step) {
    if (!(rate > -1.0)) return std::nullopt;
    const double base = 1.0 + rate;
    double value = 0, slope = 0;
    for (const Flow& f : flows) {
      const double years = static_cast<double>(f.day - first) / 365.0;
      const double discounted = f.amount * std::pow(base, -years);
      value += discounted;
      slope -= years * discounted / base;
    }
    if (!std::isfinite(value) || !std::isfinite(slope) || slope == 0.0) return std::nullopt;
    const double next = rate - value / slope;
    if (!std::isfinite(next)) return std::nullopt;
    if (std::abs(next - rate) < 1e-10) return next > -1.0 ? std::optional(next) : std::nullopt;
    rate = next;
  }
  return std::nullopt;
}

// None with fewer than two flows, flows of one sign, or no rate found.
inline std::optional<double> xirr(const std::vector<Flow>& flows) {
  if (flows.size() < 2) return std::nullopt;
  bool in = false, out = false;
  std::int64_t first = flows.front().day;
  for (const Flow& f : flows) {
    in |= f.amount < 0;
    out |= f.amount > 0;
    first = std::min(first, f.day);
  }
  if (!in || !out) return std::nullopt;
  if (auto rate = newton(flows, first, 0.1)) return rate;
  for (int h = -99; h <= 99; ++h)
    if (auto rate = newton(flows, first, h / 100.0)) return rate;
  return std::nullopt;
}

}  // namespace plain
