// kronbel's results: one timed run, one scenario's result with its statistics, and the JSON report of a
// whole invocation (file, standard output, final line). Single-threaded, like the rest of kronbel.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/time/timestamp.h"

namespace kronbel {

struct RunRecord {
  std::uint64_t run_index = 0;
  double ms = 0;
};

// One named number of a sanity value: counts as integers, sums as floats.
struct SanityMember {
  std::string key;
  std::variant<std::uint64_t, std::int64_t, double> value;
};
using Sanity = std::vector<SanityMember>;

struct ScenarioResult {
  std::string scenario;
  std::string dataset;
  std::optional<std::string> parameter;
  std::vector<RunRecord> runs;
  double median_ms = 0;
  double min_ms = 0;
  double max_ms = 0;
  std::optional<Sanity> sanity;
};

// 0 for no values; the middle value, or the mean of the two middle ones.
double median(std::vector<double> values);

// The statistics over `runs`: the median, the smallest (+infinity without runs) and the largest (0
// without runs).
ScenarioResult make_result(std::string scenario, std::string dataset, std::optional<std::string> parameter,
                           std::vector<RunRecord> runs, std::optional<Sanity> sanity);

// The report document: keys sorted at every level, two-space indent, floats in their shortest form with a
// signed exponent, non-finite numbers as null, no final line break.
std::string report_text(const std::vector<ScenarioResult>& results, std::uint64_t runs,
                        const zantel_lib::platform::time::Timestamp& generated_at);

// Writes the report to `out`, then to `stdout_stream` with one line break, then "Results written to {}"
// to `stderr_stream`. A failure of any of these is a fatal stop ("write results" for the file).
void write_report(const std::vector<ScenarioResult>& results, std::uint64_t runs,
                  const std::filesystem::path& out, std::ostream& stdout_stream, std::ostream& stderr_stream);

}  // namespace kronbel
