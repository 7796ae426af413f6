/*
 * Turns finished scenario results into one JSON document and delivers it to a file, standard
 * output and standard error. make_result condenses a scenario's run times into median, minimum and
 * maximum. Later write_report has report_text build the whole document through result_json and
 * sanity_json, and sends that same text to the file and to standard output. Failures leave through
 * fatal, which throws, so a later step runs only after the earlier ones succeeded.
 */
#include "kronbel/report.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include "kronbel/stop.h"
#include "platform/json/writer.h"
#include "platform/time/clock.h"

namespace kronbel {

namespace {

using nlohmann::json;

// Constants of the build, never asked of the running machine.
#if defined(__x86_64__)
constexpr std::string_view kArch = "x86_64";
#elif defined(__aarch64__)
constexpr std::string_view kArch = "aarch64";
#else
// Any other target still builds and puts this text in the report.
constexpr std::string_view kArch = "unknown";
#endif
constexpr std::string_view kMachine = "linux";

json sanity_json(const Sanity& sanity) {
  // Starting from an explicit object makes an empty Sanity come out as {} and not as null.
  json object = json::object();
  for (const auto& member : sanity) {
    // The generic lambda is compiled once per alternative, so a count is stored as a JSON integer
    // and a sum as a float, with no common conversion to double.
    std::visit([&](auto value) { object[member.key] = value; }, member.value);
  }
  return object;
}

json result_json(const ScenarioResult& result) {
  // An explicit array, so a result without runs still carries "runs": [].
  json runs = json::array();
  // Two pairs that each begin with a string make nlohmann build an object here, not a nested
  // array.
  for (const auto& run : result.runs) runs.push_back({{"run_index", run.run_index}, {"ms", run.ms}});
  json object = {{"scenario", result.scenario},   {"dataset", result.dataset}, {"runs", std::move(runs)},
                 {"median_ms", result.median_ms}, {"min_ms", result.min_ms},   {"max_ms", result.max_ms}};
  // Without a value the key is left out altogether; the same goes for "sanity".
  if (result.parameter) object["parameter"] = *result.parameter;
  if (result.sanity) object["sanity"] = sanity_json(*result.sanity);
  return object;
}

void checked_write(std::ostream& stream, std::string_view text, std::string_view what) {
  stream << text;
  // Buffered text may fail only when it is pushed out, so the stream state is tested after the
  // flush.
  stream.flush();
  if (!stream) fatal(what, "the stream refused the text");
}

}  // namespace

// Takes a copy, so sorting leaves the caller's order alone. 3, 1, 2 sorts to 1, 2, 3 and gives
// values[1] = 2; 4, 1, 3, 2 gives (2 + 3) * 0.5 = 2.5.
double median(std::vector<double> values) {
  // With no values, n / 2 - 1 below would wrap around and index far outside the vector.
  if (values.empty()) return 0.0;
  std::ranges::sort(values);
  const std::size_t n = values.size();
  if (n % 2 == 1) return values[n / 2];
  return (values[n / 2 - 1] + values[n / 2]) * 0.5;
}

ScenarioResult make_result(std::string scenario, std::string dataset, std::optional<std::string> parameter,
                           std::vector<RunRecord> runs, std::optional<Sanity> sanity) {
  std::vector<double> times;
  times.reserve(runs.size());
  for (const auto& run : runs) times.push_back(run.ms);
  // Infinity lets the first finite time become the minimum. Zero is enough as the start for the
  // maximum because Stopwatch gives no negative times. Times 5, 2, 9 end as min 2 and max 9.
  double min = std::numeric_limits<double>::infinity();
  double max = 0.0;
  for (const double t : times) {
    if (t < min) min = t;
    if (t > max) max = t;
  }
  const double mid = median(times);
  // The initializers are positional, and median, minimum and maximum are all doubles: a swap here
  // or in ScenarioResult's field order would compile unnoticed. `runs` may be moved only now that
  // its times have been read.
  return ScenarioResult{
      std::move(scenario), std::move(dataset), std::move(parameter), std::move(runs), mid, min, max,
      std::move(sanity)};
}

// The time comes in as an argument, so equal arguments give equal text. `runs` is the requested
// number and is not checked against the records in `results`.
std::string report_text(const std::vector<ScenarioResult>& results, std::uint64_t runs,
                        const zantel_lib::platform::time::Timestamp& generated_at) {
  json list = json::array();
  for (const auto& result : results) list.push_back(result_json(result));
  const json document = {{"meta",
                          {{"generated_at", generated_at.to_rfc3339_utc_offset()},
                           {"runs_per_scenario", runs},
                           {"machine", kMachine},
                           {"arch", kArch}}},
                         {"results", std::move(list)}};
  namespace pj = zantel_lib::platform::json;
  return pj::write_value(document, pj::Style::Pretty, pj::ExponentSign::Always);
}

void write_report(const std::vector<ScenarioResult>& results, std::uint64_t runs,
                  const std::filesystem::path& out, std::ostream& stdout_stream,
                  std::ostream& stderr_stream) {
  const std::string text = report_text(results, runs, zantel_lib::platform::time::now_utc());
  {
    // The deleter closes the file when a fatal stop below unwinds this block.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(out.c_str(), "wb"), &std::fclose);
    if (!file) fatal("write results", std::strerror(errno));
    if (std::fwrite(text.data(), 1, text.size(), file.get()) != text.size()) {
      fatal("write results", std::strerror(errno));
    }
    // Closing writes out what is still buffered and can fail, so it is done by hand and checked.
    // release() gives up ownership first, which keeps the deleter from closing the file a second
    // time.
    if (std::fclose(file.release()) != 0) fatal("write results", std::strerror(errno));
  }
  checked_write(stdout_stream, text + "\n", "write standard output");
  checked_write(stderr_stream, "Results written to " + out.string() + "\n", "write standard error");
}

}  // namespace kronbel
