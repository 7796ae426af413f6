// kronbel's datasets: the files bench_<n>.json of the data folder, read whole once, in ascending order of
// their number, and the names and labels derived from them. Single-threaded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kronbel {

struct BenchDataset {
  std::uint64_t number = 0;
  std::string text;
};

// The number of a file named "bench_<count>.json", or none for any other name.
std::optional<std::uint64_t> dataset_number(std::string_view file_name);

// Every matching entry of `data_dir` (one level), read as UTF-8 text and stably sorted by number. A
// folder that cannot be listed is the fatal stop "read data dir", an entry that cannot be read or is
// not UTF-8 "read dataset".
std::vector<BenchDataset> discover_datasets(const std::filesystem::path& data_dir);

// "bench_{number}".
std::string dataset_name(std::uint64_t number);
// "{n} snapshots", n the non-overlapping occurrences of "\"snapshot_date\"" in the text.
std::string snapshot_label(std::string_view text);

}  // namespace kronbel
