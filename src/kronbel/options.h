// kronbel's command line: the five options, their defaults and the scan that reads them. Pure
// functions; any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kronbel {

inline constexpr std::uint64_t kDefaultRuns = 5;

// The system's temporary folder joined with "zantel_bench" ("/tmp" when the folder TMPDIR names is unusable).
std::filesystem::path default_db_dir();

struct BenchOptions {
  std::filesystem::path data_dir = "../scripts/bench/out";
  std::filesystem::path out = "../scripts/bench/out/bench_results.json";
  std::filesystem::path db_dir = default_db_dir();
  std::uint64_t runs = kDefaultRuns;
  std::optional<std::string> scenario;
};

// An unsigned 64-bit decimal: an optional single '+', then digits only, no overflow.
std::optional<std::uint64_t> parse_count(std::string_view text);

// `args[0]` is the program's path. Each whole-argument option name takes the next argument verbatim;
// anything else is skipped by one; the last value of an option wins. An option with no value after it
// is ignored, and a "--runs" value that is not a count sets 5.
BenchOptions parse_options(std::span<const std::string> args);

}  // namespace kronbel
