// Datasets: which file names count, the order of the run, the texts read once, and the snapshot label.
#include "kronbel/datasets.h"

#include <gtest/gtest.h>

#include <fstream>

#include "kronbel/stop.h"
#include "support/temp_dir.h"

namespace kronbel {
namespace {

// The temporary stream is closed at the end of the statement, so the text is on disk before the
// caller goes on. Binary mode keeps the bytes as given.
void write(const std::filesystem::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(DatasetNumber, AcceptedAndIgnoredNames) {
  struct Case {
    const char* name;
    std::optional<std::uint64_t> number;
  };
  // Leading zeros and one plus sign are accepted, and the number must fit 64 unsigned bits:
  // 18446744073709551615 is the largest, and one more makes the name ignored rather than wrapped.
  // Prefix and extension are case-sensitive.
  for (const auto& c : std::vector<Case>{
           {"bench_1.json", 1},
           {"bench_007.json", 7},
           {"bench_+5.json", 5},
           {"bench_18446744073709551615.json", 18446744073709551615u},
           {"bench_18446744073709551616.json", std::nullopt},
           {"bench_-5.json", std::nullopt},
           {"bench_5a.json", std::nullopt},
           {"bench_.json", std::nullopt},
           {"bench_json", std::nullopt},
           {"bench_.jso", std::nullopt},
           {"Bench_5.json", std::nullopt},
           {"bench_5.JSON", std::nullopt},
           {"bench_5.json.bak", std::nullopt},
           {"notes.txt", std::nullopt},
       }) {
    EXPECT_EQ(dataset_number(c.name), c.number) << c.name;
  }
}

TEST(DiscoverDatasets, SortedByNumberKeepingTheListingOrderOfEqualNumbers) {
  zantel_test::TempDir dir;
  // As text, "bench_10" would sort before "bench_2"; as numbers it comes last. Two names share the
  // number 1, and each file holds its own name so that the results can be told apart.
  for (const char* name : {"bench_2.json", "bench_10.json", "bench_1.json", "bench_01.json", "notes.txt"}) {
    write(dir.path() / name, name);
  }
  const auto datasets = discover_datasets(dir.path());
  ASSERT_EQ(datasets.size(), 4u);
  EXPECT_EQ(datasets[0].number, 1u);
  EXPECT_EQ(datasets[1].number, 1u);
  EXPECT_EQ(datasets[2].text, "bench_2.json");
  EXPECT_EQ(datasets[3].text, "bench_10.json");
  // Equal numbers keep the folder's own order.
  std::vector<std::string> listed;
  // The order of a directory listing is unspecified, so the expected order of the equal numbers is
  // read from the folder instead of being written down. The sort has to be stable for this to
  // match.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const auto name = entry.path().filename().string();
    if (dataset_number(name) == 1u) listed.push_back(name);
  }
  EXPECT_EQ((std::vector<std::string>{datasets[0].text, datasets[1].text}), listed);
}

TEST(DiscoverDatasets, FailuresAreFatalStopsNamingTheirStep) {
  zantel_test::TempDir dir;
  // Without an exception the helper returns "no stop", so a missing failure shows up as a text
  // mismatch.
  const auto stop_text = [](const std::filesystem::path& path) -> std::string {
    try {
      discover_datasets(path);
    } catch (const Stop& stop) {
      EXPECT_EQ(stop.status, 101);
      return stop.text;
    }
    return "no stop";
  };
  EXPECT_EQ(stop_text(dir.path() / "missing"), "read data dir: No such file or directory");

  std::filesystem::create_directory(dir.path() / "folder");
  // A folder whose name matches is not skipped; it is taken as a dataset, and reading it fails.
  std::filesystem::create_directory(dir.path() / "folder" / "bench_3.json");
  EXPECT_EQ(stop_text(dir.path() / "folder"), "read dataset: Is a directory");

  std::filesystem::create_directory(dir.path() / "latin1");
  // The byte E9 announces a longer UTF-8 sequence but is followed by a quote, so the text is
  // invalid.
  write(dir.path() / "latin1" / "bench_1.json", "{\"name\":\"caf\xe9\"}");
  EXPECT_EQ(stop_text(dir.path() / "latin1"), "read dataset: stream did not contain valid UTF-8");
}

TEST(SnapshotLabel, CountsTheQuotedKeyWithoutParsing) {
  EXPECT_EQ(snapshot_label(""), "0 snapshots");
  // The last snapshot_date stands outside quotes and is not counted, which leaves 2.
  EXPECT_EQ(snapshot_label(R"([{"snapshot_date":1},{"snapshot_date":2}] snapshot_date)"), "2 snapshots");
  // This text is not JSON, yet it gives a count, because the text is searched and not parsed.
  EXPECT_EQ(snapshot_label(R"("snapshot_date""snapshot_date")"), "2 snapshots");
  EXPECT_EQ(dataset_name(7), "bench_7");
}

}  // namespace
}  // namespace kronbel
