/*
 * Lists the data folder, picks files by the number in their name, and reads each whole into memory
 * before the sorted list is returned. dataset_number decides what counts as a dataset, and any
 * listing or reading error goes to fatal.
 */
#include "kronbel/datasets.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "kronbel/options.h"
#include "kronbel/stop.h"
#include "platform/text/utf8.h"

namespace kronbel {

namespace {

constexpr std::string_view kPrefix = "bench_";
constexpr std::string_view kSuffix = ".json";

std::string read_dataset(const std::filesystem::path& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) fatal("read dataset", std::strerror(errno));
  std::string text;
  char buffer[1 << 16];
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
    text.append(buffer, got);
    // A short read means end of file or an error, which ferror tells apart below. A file of
    // exactly 65536 bytes takes a second read that returns 0.
    if (got < sizeof buffer) break;
  }
  if (std::ferror(file.get())) fatal("read dataset", std::strerror(errno));
  if (!zantel_lib::platform::text::is_valid_utf8(text))
    fatal("read dataset", "stream did not contain valid UTF-8");
  return text;
}

}  // namespace

std::optional<std::uint64_t> dataset_number(std::string_view file_name) {
  // At least one character must stand between prefix and suffix: "bench_.json" has 11 and is
  // refused, "bench_7.json" has 12 and leaves "7". The check also keeps the substr length from
  // wrapping.
  if (file_name.size() <= kPrefix.size() + kSuffix.size()) return std::nullopt;
  if (!file_name.starts_with(kPrefix) || !file_name.ends_with(kSuffix)) return std::nullopt;
  return parse_count(file_name.substr(kPrefix.size(), file_name.size() - kPrefix.size() - kSuffix.size()));
}

std::vector<BenchDataset> discover_datasets(const std::filesystem::path& data_dir) {
  std::error_code error;
  std::filesystem::directory_iterator entries(data_dir, error);
  if (error) fatal("read data dir", error.message());
  std::vector<BenchDataset> datasets;
  // On an error, increment turns the iterator into the end iterator, so the loop stops and the
  // code is checked after it.
  for (auto it = entries; it != std::filesystem::directory_iterator(); it.increment(error)) {
    const auto number = dataset_number(it->path().filename().string());
    if (number) datasets.push_back({*number, read_dataset(it->path())});
  }
  if (error) fatal({}, error.message());  // a failing entry ends the listing
  // Names such as bench_7.json and bench_07.json share a number; stable sorting keeps them in
  // listing order.
  std::ranges::stable_sort(datasets, {}, &BenchDataset::number);
  return datasets;
}

std::string dataset_name(std::uint64_t number) {
  return std::string(kPrefix) + std::to_string(number);
}

std::string snapshot_label(std::string_view text) {
  constexpr std::string_view key = "\"snapshot_date\"";
  std::size_t count = 0;
  for (auto at = text.find(key); at != std::string_view::npos; at = text.find(key, at + key.size())) ++count;
  return std::to_string(count) + " snapshots";
}

}  // namespace kronbel
