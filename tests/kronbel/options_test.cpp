// The command line: whole-argument option names, verbatim values, the last one winning, and the run count.
#include "kronbel/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace kronbel {
namespace {

// The program name is put in front because the parser gets the whole argument list, as main does.
BenchOptions scan(std::vector<std::string> args) {
  args.insert(args.begin(), "kronbel");
  return parse_options(args);
}

TEST(BenchOptions, DefaultsWithoutArguments) {
  const auto options = scan({});
  // The default data and report paths are relative, so they depend on the working directory; the
  // database folder lies in the system's temporary folder.
  EXPECT_EQ(options.data_dir, "../scripts/bench/out");
  EXPECT_EQ(options.out, "../scripts/bench/out/bench_results.json");
  EXPECT_EQ(options.db_dir, std::filesystem::temp_directory_path() / "zantel_bench");
  EXPECT_EQ(options.runs, 5u);
  EXPECT_FALSE(options.scenario);
}

TEST(BenchOptions, ArgumentScan) {
  // "--runs=3" is not split and counts as an unknown word. "--scenario" takes the first "--out" as
  // its value, the second "--out" takes "--runs", and "3" is left over.
  const auto options = scan({"--verbose", "--data-dir", "d", "--runs=3", "--db-dir", "x", "--db-dir", "y",
                             "--scenario", "--out", "--out", "--runs", "3", "lone"});
  EXPECT_EQ(options.data_dir, "d");
  EXPECT_EQ(options.db_dir, "y");        // the last value wins
  EXPECT_EQ(options.scenario, "--out");  // values are taken verbatim
  EXPECT_EQ(options.out, "--runs");
  EXPECT_EQ(options.runs, 5u);  // "3" followed "--out" as a lone word

  EXPECT_EQ(scan({"--runs", "2", "--scenario"}).scenario, std::nullopt);  // a trailing name is ignored
  EXPECT_EQ(scan({"--runs", "2", "--scenario"}).runs, 2u);
  EXPECT_EQ(scan({"--RUNS", "2"}).runs, 5u);
}

TEST(BenchOptions, RunCount) {
  struct Case {
    std::vector<std::string> args;
    std::uint64_t runs;
  };
  // A count that does not parse gives the default 5, as does 18446744073709551616, which is one
  // too large for 64 bits. The last two cases show that the last value is chosen first and parsed
  // afterwards: "2" then "x" gives 5, not 2.
  for (const auto& c : std::vector<Case>{
           {{"--runs", "0"}, 0},
           {{"--runs", "+7"}, 7},
           {{"--runs", "007"}, 7},
           {{"--runs", "18446744073709551615"}, 18446744073709551615u},
           {{"--runs", "18446744073709551616"}, 5},
           {{"--runs", "abc"}, 5},
           {{"--runs", ""}, 5},
           {{"--runs", "-3"}, 5},
           {{"--runs", "+"}, 5},
           {{"--runs", "++1"}, 5},
           {{"--runs", " 1"}, 5},
           {{"--runs", "2", "--runs", "x"}, 5},
           {{"--runs", "x", "--runs", "2"}, 2},
       }) {
    EXPECT_EQ(scan(c.args).runs, c.runs) << c.args.back();
  }
}

}  // namespace
}  // namespace kronbel
