/*
 * Scans the arguments in name and value pairs over a set of defaults, and reads counts with a
 * strict parser that yields no value instead of a wrapped one.
 */
#include "kronbel/options.h"

#include <limits>

namespace kronbel {

std::filesystem::path default_db_dir() {
  std::error_code error;
  auto temp = std::filesystem::temp_directory_path(error);
  if (error) temp = "/tmp";
  return temp / "zantel_bench";
}

std::optional<std::uint64_t> parse_count(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  constexpr auto max = std::numeric_limits<std::uint64_t>::max();
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, so value never wraps: after 1844674407370955161 a digit 5 gives
    // the maximum and passes, a 6 is refused.
    if (value > (max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

BenchOptions parse_options(std::span<const std::string> args) {
  BenchOptions options;
  std::size_t i = 1;
  // A value is taken even if it looks like an option: "--out --runs 3" sets out to "--runs" and
  // leaves runs at 5.
  while (i + 1 < args.size()) {
    const std::string& name = args[i];
    const std::string& value = args[i + 1];
    if (name == "--data-dir") {
      options.data_dir = value;
    } else if (name == "--out") {
      options.out = value;
    } else if (name == "--db-dir") {
      options.db_dir = value;
    } else if (name == "--runs") {
      options.runs = parse_count(value).value_or(kDefaultRuns);
    } else if (name == "--scenario") {
      options.scenario = value;
    } else {
      ++i;
      continue;
    }
    i += 2;
  }
  return options;
}

}  // namespace kronbel
