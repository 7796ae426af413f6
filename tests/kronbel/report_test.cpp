// Results and the report: statistics over the runs, the sorted and indented document, its number and
// time forms, and where the texts go.
#include "kronbel/report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "kronbel/stop.h"
#include "support/temp_dir.h"

namespace kronbel {
namespace {

using zantel_lib::platform::time::Timestamp;

// The position in the list becomes the run index, counted from zero.
std::vector<RunRecord> runs_of(std::vector<double> times) {
  std::vector<RunRecord> runs;
  for (std::size_t i = 0; i < times.size(); ++i) runs.push_back({i, times[i]});
  return runs;
}

TEST(MakeResult, Statistics) {
  struct Case {
    std::vector<double> times;
    double median, min, max;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // No runs give a median and maximum of 0 and an infinite minimum. With an even count the median
  // is the mean of the middle two: 4, 1, 3, 2 sorts to 1, 2, 3, 4, and (2 + 3) / 2 = 2.5.
  for (const auto& c : std::vector<Case>{
           {{}, 0.0, inf, 0.0},
           {{7.25}, 7.25, 7.25, 7.25},
           {{5.0, 1.0, 3.0}, 3.0, 1.0, 5.0},
           {{4.0, 1.0, 3.0, 2.0}, 2.5, 1.0, 4.0},
       }) {
    const auto result = make_result("s", "bench_1", std::nullopt, runs_of(c.times), std::nullopt);
    EXPECT_EQ(result.median_ms, c.median) << c.times.size();
    EXPECT_EQ(result.min_ms, c.min) << c.times.size();
    EXPECT_EQ(result.max_ms, c.max) << c.times.size();
    ASSERT_EQ(result.runs.size(), c.times.size());
    // Finding the median needs sorted times, but the records must stay in the order in which they
    // ran.
    for (std::size_t i = 0; i < c.times.size(); ++i)
      EXPECT_EQ(result.runs[i].ms, c.times[i]);  // run order kept
  }
}

TEST(ReportText, SortedIndentedWithSignedExponentsAndAbsentMembersLeftOut) {
  // The times cover a large and a tiny exponent, with 4.0 as the median of the three. The sanity
  // keys are given in reverse order to show the sorting, and the NaN must come out as null.
  const std::vector<ScenarioResult> results = {
      make_result("bulk_import", "bench_3", "2 snapshots", runs_of({4.0, 1e16, 2.5e-6}),
                  Sanity{{"imported_snapshots", std::int64_t{2}}, {"imported_assets", std::int64_t{1}}}),
      make_result("report_timeline_filtered", "bench_3", std::nullopt, {}, std::nullopt),
      make_result("report_portfolio_summary", "bench_3", "x", {},
                  Sanity{{"total_assets", 1200.0}, {"net_worth", std::nan("")}}),
  };
  // Whole floating-point values keep their ".0" while integers have none. An absent parameter or
  // sanity leaves out its key, whereas the infinite minimum of an empty result stays as null. The
  // text ends without a line break.
  const std::string expected = R"({
  "meta": {
    "arch": "x86_64",
    "generated_at": "2026-03-01T12:00:00+00:00",
    "machine": "linux",
    "runs_per_scenario": 3
  },
  "results": [
    {
      "dataset": "bench_3",
      "max_ms": 1e+16,
      "median_ms": 4.0,
      "min_ms": 2.5e-6,
      "parameter": "2 snapshots",
      "runs": [
        {
          "ms": 4.0,
          "run_index": 0
        },
        {
          "ms": 1e+16,
          "run_index": 1
        },
        {
          "ms": 2.5e-6,
          "run_index": 2
        }
      ],
      "sanity": {
        "imported_assets": 1,
        "imported_snapshots": 2
      },
      "scenario": "bulk_import"
    },
    {
      "dataset": "bench_3",
      "max_ms": 0.0,
      "median_ms": 0.0,
      "min_ms": null,
      "runs": [],
      "scenario": "report_timeline_filtered"
    },
    {
      "dataset": "bench_3",
      "max_ms": 0.0,
      "median_ms": 0.0,
      "min_ms": null,
      "parameter": "x",
      "runs": [],
      "sanity": {
        "net_worth": null,
        "total_assets": 1200.0
      },
      "scenario": "report_portfolio_summary"
    }
  ]
})";
  EXPECT_EQ(report_text(results, 3, Timestamp::from_unix(1772366400)), expected);
  // An empty list stays on one line, and since "results" sorts after "meta", the closing brace
  // follows it directly.
  EXPECT_NE(report_text({}, 0, {}).find("\"results\": []\n}"), std::string::npos);
}

TEST(ReportText, GeneratedAtFraction) {
  struct Case {
    std::uint32_t nanos;
    const char* text;
  };
  // The fraction takes 0, 3, 6 or 9 digits, whichever is the shortest that loses nothing: 1000
  // nanoseconds are 0.000001 seconds and need six.
  for (const auto& c : std::vector<Case>{{0, "2026-03-01T12:00:00+00:00"},
                                         {500000000, "2026-03-01T12:00:00.500+00:00"},
                                         {1000, "2026-03-01T12:00:00.000001+00:00"},
                                         {1, "2026-03-01T12:00:00.000000001+00:00"}}) {
    const auto text = report_text({}, 0, Timestamp::from_unix(1772366400, c.nanos));
    EXPECT_NE(text.find(std::string("\"generated_at\": \"") + c.text + "\""), std::string::npos) << c.text;
  }
}

TEST(WriteReport, FileThenStdoutWithOneLineBreakThenTheFinalLine) {
  zantel_test::TempDir dir;
  const auto out = dir.path() / "r.json";
  std::ostringstream stdout_stream, stderr_stream;
  write_report({make_result("s", "bench_1", std::nullopt, runs_of({1.0}), std::nullopt)}, 1, out,
               stdout_stream, stderr_stream);
  const auto file = zantel_test::read_file(out);
  // The line break belongs to the stream alone; the file ends with the closing brace.
  EXPECT_EQ(stdout_stream.str(), file + "\n");
  EXPECT_EQ(file.find('\r'), std::string::npos);
  EXPECT_EQ(stderr_stream.str(), "Results written to " + out.string() + "\n");

  std::ostringstream none_out, none_err;
  try {
    // The path is an existing folder, so opening it as a file fails.
    write_report({}, 1, dir.path(), none_out, none_err);
    // Reached only if nothing was thrown; without it the test would pass silently.
    ADD_FAILURE() << "a folder was written as the report";
  } catch (const Stop& stop) {
    EXPECT_EQ(stop.status, 101);
    EXPECT_EQ(stop.text, "write results: Is a directory");
  }
  // The file is written before either stream is touched, so a failed write must leave both empty.
  EXPECT_EQ(none_out.str(), "");
  EXPECT_EQ(none_err.str(), "");
}

}  // namespace
}  // namespace kronbel
