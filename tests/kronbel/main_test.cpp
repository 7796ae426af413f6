// Whole runs of kronbel::main on a small generated dataset: what reaches each stream, the exit statuses,
// the scenario selection and the scratch files.
#include "kronbel/main.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/log/log_capture.h"
#include "support/temp_dir.h"

namespace kronbel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// What one run returned and wrote to its two streams.
struct Outcome {
  int status;
  std::string out, err;
};

// Each test has its own folder for data, databases and reports, while the costly generated dataset
// is shared and copied in under whatever name the test needs.
class KronbelRunTest : public ::testing::Test {
 protected:
  // One generated 1k-valuation dataset for the whole suite.
  static void SetUpTestSuite() {
    // Held by pointer so that its life spans the suite, from here to TearDownTestSuite, and not
    // that of a single test.
    generated_ = new zantel_test::TempDir();
    // The generator's error output is discarded, so a failure shows only as a non-zero status in
    // the assertion below.
    const std::string command = "python3 " ZANTEL_SOURCE_DIR
                                "/scripts/bench/generate_datasets.py --only bench_1 --out " +
                                generated_->path().string() + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  static void TearDownTestSuite() { delete generated_; }

  // Just the data folder is made here. The database and report folders are left for the run to
  // create, which one of the tests checks.
  void SetUp() override { fs::create_directory(data()); }
  fs::path data() const { return dir_.path() / "data"; }
  fs::path db_dir() const { return dir_.path() / "db"; }
  fs::path out_path() const { return dir_.path() / "reports" / "r.json"; }
  // The content is the same under any name; the number in the file name alone decides how the
  // dataset is labelled.
  void copy_dataset(const std::string& name) {
    fs::copy_file(generated_->path() / "bench_1.json", data() / name);
  }

  Outcome run(std::vector<std::string> extra) {
    std::vector<std::string> args = {"kronbel",         "--data-dir", data().string(),    "--db-dir",
                                     db_dir().string(), "--out",      out_path().string()};
    // The extra arguments follow the defaults, and the last value of an option wins, so a test can
    // override a folder by passing its option again.
    args.insert(args.end(), extra.begin(), extra.end());
    std::ostringstream out, err;
    const int status = kronbel::main(args, out, err);
    return {status, out.str(), err.str()};
  }
  json report() const { return json::parse(zantel_test::read_file(out_path())); }
  // Iterating throws when the folder does not exist, so call this after a run has created it.
  std::vector<std::string> scratch_files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(db_dir()))
      names.push_back(entry.path().filename().string());
    return names;
  }

  static inline zantel_test::TempDir* generated_ = nullptr;
  zantel_test::TempDir dir_;
};

// A final line break adds no empty last element, so the expected lists hold just the visible
// lines.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

TEST_F(KronbelRunTest, AFullRunReportsElevenReadsAfterTheImportAndLeavesNoScratchFile) {
  // The leading zeros do not reach the output: 007 is read as the number 7, and the label becomes
  // bench_7.
  copy_dataset("bench_007.json");
  // The capture has to exist before the run starts, since it is meant to receive what the run
  // logs.
  const zantel_lib::platform::log::Capture log;
  const auto run_outcome = run({"--runs", "1"});
  ASSERT_EQ(run_outcome.status, 0) << run_outcome.err;
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(log.records().empty()) << log.records().front().message;
  EXPECT_EQ(run_outcome.out, zantel_test::read_file(out_path()) + "\n");

  const std::vector<std::string> scenarios = {"bulk_import",
                                              "report_timeline_full",
                                              "report_timeline_filtered",
                                              "report_portfolio_summary",
                                              "report_timeline_mcp_ranged",
                                              "search_keyword_hit_prefix",
                                              "search_keyword_hit_rare",
                                              "search_keyword_miss",
                                              "search_keyword_broad",
                                              "search_range_snapshots",
                                              "asset_tree_fanout",
                                              "xirr_all_assets"};
  // One line is expected per scenario in running order, and the line about the written file comes
  // last.
  std::vector<std::string> expected_err;
  for (const auto& s : scenarios) expected_err.push_back("[done] " + s + " bench_7");
  expected_err.push_back("Results written to " + out_path().string());
  EXPECT_EQ(lines(run_outcome.err), expected_err);

  const auto doc = report();
  EXPECT_EQ(doc["meta"]["runs_per_scenario"], 1);
  ASSERT_EQ(doc["results"].size(), scenarios.size());
  std::map<std::string, json> by_name;
  // The report keeps the running order, so the position identifies a scenario; the map then allows
  // lookups by name.
  for (std::size_t i = 0; i < scenarios.size(); ++i) {
    const auto& result = doc["results"][i];
    EXPECT_EQ(result["scenario"], scenarios[i]);
    EXPECT_EQ(result["dataset"], "bench_7");
    EXPECT_EQ(result["runs"].size(), 1u);
    by_name[scenarios[i]] = result;
  }
  EXPECT_EQ(by_name["bulk_import"]["parameter"], "1000 snapshots");
  // 1000 snapshots over 50 assets average 20 per asset, the same figure as the timeline points and
  // range rows expected below.
  EXPECT_EQ(by_name["bulk_import"]["sanity"], (json{{"imported_assets", 50}, {"imported_snapshots", 1000}}));
  EXPECT_EQ(by_name["report_timeline_full"]["sanity"]["points"], 20);
  EXPECT_FALSE(by_name["report_timeline_filtered"].contains("sanity"));
  EXPECT_FALSE(by_name["report_timeline_mcp_ranged"].contains("sanity"));
  EXPECT_EQ(by_name["search_keyword_hit_prefix"]["sanity"]["hits"], 10);  // 00010 to 00019
  EXPECT_EQ(by_name["search_keyword_hit_rare"]["sanity"]["hits"], 1);
  EXPECT_EQ(by_name["search_keyword_miss"]["sanity"]["hits"], 0);
  // The keyword is common to the names of the generated assets, so the hits equal the 50 imported.
  EXPECT_EQ(by_name["search_keyword_broad"]["sanity"]["hits"], 50);
  EXPECT_EQ(by_name["search_keyword_broad"]["parameter"], "keyword=Bench Asset");
  EXPECT_EQ(by_name["search_range_snapshots"]["sanity"]["rows"], 20);
  // The calls fan out in three steps, 1 + 3 + 9 = 13, and together they must see each of the 50
  // imported assets.
  EXPECT_EQ(by_name["asset_tree_fanout"]["sanity"],
            (json{{"ipc_calls", 1 + 3 + 9}, {"total_assets_seen", 50}}));
  EXPECT_EQ(by_name["xirr_all_assets"]["sanity"]["assets"], 50);
  // Solving may fail for some assets, so the check asks for at least one solution rather than a
  // fixed count.
  EXPECT_GT(by_name["xirr_all_assets"]["sanity"]["xirr_solved"], 0);
  EXPECT_GT(by_name["report_portfolio_summary"]["sanity"]["total_liabilities"], 0);
  EXPECT_TRUE(scratch_files().empty());
}

// With zero runs nothing is timed, yet each of the twelve scenarios still gets a result, so the
// report keeps its shape.
TEST_F(KronbelRunTest, NoRunsStillPreparesEveryDatabaseAndRecordsEmptyResults) {
  copy_dataset("bench_1.json");
  const auto outcome = run({"--runs", "0"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const auto doc = report();
  EXPECT_EQ(doc["meta"]["runs_per_scenario"], 0);
  ASSERT_EQ(doc["results"].size(), 12u);
  for (const auto& result : doc["results"]) {
    EXPECT_EQ(result["runs"], json::array());
    // The minimum over no runs is infinity, which JSON cannot express, so it appears as null.
    EXPECT_TRUE(result["min_ms"].is_null());
    const std::string name = result["scenario"];
    // The first three names lose their sanity values because those come from a run. The two
    // timeline variants have none even in a full run.
    const bool no_sanity = name == "bulk_import" || name == "report_portfolio_summary" ||
                           name == "asset_tree_fanout" || name == "report_timeline_filtered" ||
                           name == "report_timeline_mcp_ranged";
    EXPECT_EQ(result.contains("sanity"), !no_sanity) << name;
  }
  // Index 11 is the last of the twelve scenarios, xirr_all_assets; its counters stay at zero.
  EXPECT_EQ(doc["results"][11]["sanity"], (json{{"assets", 0}, {"xirr_solved", 0}}));
  EXPECT_TRUE(scratch_files().empty());
}

TEST_F(KronbelRunTest, ScenarioSelection) {
  copy_dataset("bench_1.json");
  struct Case {
    std::string scenario;
    std::vector<std::string> names;
  };
  // The selection names a group, in exact case. "import" picks bulk_import, while "Timeline" and
  // the empty string pick nothing; under a substring match the empty string would have picked
  // everything. An unknown group is no error: the run ends with 0 and an empty result list.
  for (const auto& c : std::vector<Case>{
           {"search",
            {"search_keyword_hit_prefix", "search_keyword_hit_rare", "search_keyword_miss",
             "search_keyword_broad", "search_range_snapshots"}},
           {"import", {"bulk_import"}},
           {"Timeline", {}},
           {"", {}},
       }) {
    const auto outcome = run({"--runs", "1", "--scenario", c.scenario});
    ASSERT_EQ(outcome.status, 0) << c.scenario << outcome.err;
    const auto doc = report();
    std::vector<std::string> names;
    for (const auto& result : doc["results"]) names.push_back(result["scenario"]);
    EXPECT_EQ(names, c.names) << c.scenario;
    // The four members are arch, generated_at, machine and runs_per_scenario; the selection is not
    // recorded among them.
    EXPECT_EQ(doc["meta"].size(), 4u);
    EXPECT_TRUE(scratch_files().empty()) << c.scenario;
  }
}

TEST_F(KronbelRunTest, NoDatasetEndsWithTwoAfterTheFoldersExist) {
  // The folder is not empty, but its one file name is no dataset name.
  std::ofstream(data() / "notes.txt") << "x";
  const auto outcome = run({});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.err, "No bench_<n>.json files found in " + data().string() + "\n");
  EXPECT_EQ(outcome.out, "");
  // Both folders exist although the run gave up, so they are created before the datasets are
  // looked for.
  EXPECT_TRUE(fs::is_directory(db_dir()));
  EXPECT_TRUE(fs::is_directory(out_path().parent_path()));
}

TEST_F(KronbelRunTest, AFailedImportRunEndsWithThreeAndLeavesItsDatabase) {
  // The text is 18 characters long, and a missing field is known only at the closing brace, hence
  // column 18 in the expected message.
  std::ofstream(data() / "bench_4.json") << R"({"version": "1.0"})";
  // Two runs are asked for, but the first failure, run 0 counting from zero, ends the program.
  const auto outcome = run({"--runs", "2"});
  EXPECT_EQ(outcome.status, 3);
  EXPECT_EQ(outcome.err, "import run 0 failed: missing field `timestamp` at line 1 column 18\n");
  EXPECT_EQ(outcome.out, "");
  // The database of the failed import stays on disk, unlike after a successful run, and no report
  // is written.
  EXPECT_EQ(scratch_files(), std::vector<std::string>{"bench_import_4.db"});
  EXPECT_FALSE(fs::exists(out_path()));
}

TEST_F(KronbelRunTest, FatalStopsEndWith101AndPrintNoReport) {
  {
    // The byte FF never occurs in UTF-8, so the run stops while reading the dataset.
    std::ofstream(data() / "bench_1.json", std::ios::binary) << "{\"x\":\"\xff\"}";
    const auto outcome = run({});
    EXPECT_EQ(outcome.status, 101);
    EXPECT_EQ(outcome.err, "read dataset: stream did not contain valid UTF-8\n");
    EXPECT_EQ(outcome.out, "");
    // Each block removes its dataset, or the next run would find it as well and might stop for the
    // wrong reason.
    fs::remove(data() / "bench_1.json");
  }
  {
    // Not a backup document: the read database's seeding stops, after no import group.
    std::ofstream(data() / "bench_2.json") << "[]";
    // Choosing a group other than import skips the import runs, so the first thing to fail is the
    // filling of the read database.
    const auto outcome = run({"--scenario", "xirr"});
    EXPECT_EQ(outcome.status, 101);
    EXPECT_TRUE(outcome.err.starts_with("seed read db: ")) << outcome.err;
    fs::remove(data() / "bench_2.json");
  }
  {
    copy_dataset("bench_1.json");
    // A folder at the report's path makes the write fail after the scenario has finished. Standard
    // output stays empty because the file is written before it.
    fs::create_directories(out_path());
    const auto outcome = run({"--runs", "1", "--scenario", "asset_tree"});
    EXPECT_EQ(outcome.status, 101);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(lines(outcome.err), (std::vector<std::string>{"[done] asset_tree_fanout bench_1",
                                                            "write results: Is a directory"}));
  }
  {
    std::ofstream(dir_.path() / "file") << "x";
    // A path below a regular file cannot be created. The dataset and the folder at the report's
    // path from the block above are still there, but the run stops before it gets to either.
    const auto outcome = run({"--db-dir", (dir_.path() / "file" / "db").string()});
    EXPECT_EQ(outcome.status, 101);
    EXPECT_EQ(outcome.err, "create db dir: Not a directory\n");
  }
}

TEST_F(KronbelRunTest, AStaleReadDatabaseIsReplaced) {
  copy_dataset("bench_3.json");
  fs::create_directories(db_dir());
  // Opened as it is, this file would be rejected by SQLite, so the run passes only if it is
  // removed first.
  std::ofstream(db_dir() / "bench_read_3.db") << "not a database";
  // SQLite finds a rollback journal by the database's name, so one left behind could be applied to
  // the new database. The final check shows that this file is gone too.
  std::ofstream(db_dir() / "bench_read_3.db-journal") << "stale";
  const auto outcome = run({"--runs", "1", "--scenario", "asset_tree"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // The count of 50 comes from the dataset, which proves that the database was filled anew.
  EXPECT_EQ(report()["results"][0]["sanity"]["total_assets_seen"], 50);
  EXPECT_TRUE(scratch_files().empty());
}

}  // namespace
}  // namespace kronbel
