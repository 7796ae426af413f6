// Two sides of one measure timed in alternation, zantel (A) and its baseline (B): one warm-up round of
// each, then rounds in the order A B, B A, A B, ... so that neither side always follows the other, on
// whatever cores the process runs on (scripts/bench/run pins it). Gives each side's median and cheapest
// round, and the median and range of the per-round ratios. Also the row form every benchmark prints for
// scripts/bench/run: a line "row", call, size, zantel, baseline, ratio, spread, goal, met, tab-separated.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bench {

struct Comparison {
  double zantel_ms = 0, baseline_ms = 0;
  double ratio = 0, lowest = 0, highest = 0;    // of the per-round ratios
  double zantel_least = 0, baseline_least = 0;  // each side's cheapest round
};

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline double time_ms(const std::function<void()>& call) {
  const auto start = std::chrono::steady_clock::now();
  call();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The medians of the two sides' measures of the same rounds, and of their per-round ratios.
inline Comparison compare(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> ratios;
  for (std::size_t r = 0; r < a.size(); ++r) ratios.push_back(a[r] / b[r]);
  return {median(a),
          median(b),
          median(ratios),
          *std::min_element(ratios.begin(), ratios.end()),
          *std::max_element(ratios.begin(), ratios.end()),
          *std::min_element(a.begin(), a.end()),
          *std::min_element(b.begin(), b.end())};
}

// Each side gives its own measure of one round (a time, a CPU cost, ...).
inline Comparison alternate_measures(int rounds, const std::function<double()>& zantel,
                                     const std::function<double()>& baseline) {
  zantel();
  baseline();
  std::vector<double> a, b;
  for (int r = 0; r < rounds; ++r) {
    double ta = 0, tb = 0;
    if (r % 2 == 0) {
      ta = zantel();
      tb = baseline();
    } else {
      tb = baseline();
      ta = zantel();
    }
    a.push_back(ta);
    b.push_back(tb);
  }
  return compare(a, b);
}

// Times one call of each side a round; `before`, when given, runs untimed before every call.
inline Comparison alternate(int rounds, const std::function<void()>& zantel,
                            const std::function<void()>& baseline, const std::function<void()>& before = {}) {
  const auto timed = [&](const std::function<void()>& call) {
    return [&] {
      if (before) before();
      return time_ms(call);
    };
  };
  return alternate_measures(rounds, timed(zantel), timed(baseline));
}

inline const char* met(bool ok) {
  return ok ? "yes" : "NO";
}

inline void row(const std::string& call, const std::string& size, const std::string& zantel,
                const std::string& baseline, const std::string& ratio, const std::string& spread,
                const std::string& goal, const char* verdict) {
  std::printf("row\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", call.c_str(), size.c_str(), zantel.c_str(),
              baseline.c_str(), ratio.c_str(), spread.c_str(), goal.c_str(), verdict);
  std::fflush(stdout);
}

inline std::string fixed(double value, const char* unit = "", int places = 2) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f%s", places, value, unit);
  return text;
}

// The row of a comparison whose goal is a highest ratio.
inline void row(const std::string& call, const std::string& size, const Comparison& c, double goal,
                int places = 2) {
  row(call, size, fixed(c.zantel_ms, " ms", places), fixed(c.baseline_ms, " ms", places), fixed(c.ratio, "x"),
      fixed(c.lowest) + "-" + fixed(c.highest), "<= " + fixed(goal, "x", 1), met(c.ratio <= goal));
}

}  // namespace bench
