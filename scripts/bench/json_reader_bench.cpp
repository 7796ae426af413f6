// Reading a backup-shaped document of about 10 MB: our TextReader straight into records against
// nlohmann::json::parse of the same text into its tree, each repeated (a first, cold parse would stand for
// a whole side otherwise). Prints the usual table, then a row of the two median rates and their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/record.h"
#include "rounds.h"

namespace bench {

struct Meta {
  std::string source;
  int64_t revision = 0;
  std::vector<double> history;
};

struct Asset {
  std::string id;
  std::string category_id;
  std::string name;
  std::string currency;
  double current_quantity = 0;
  double current_unit_price = 0;
  double current_market_value = 0;
  std::vector<std::string> tags;
  std::optional<std::string> attributes;
  int32_t sort_order = 0;
  bool is_visible = true;
  Meta meta;
  std::optional<std::string> created_at;
};

struct Snapshot {
  std::string id;
  std::string asset_id;
  std::string snapshot_date;
  std::string quantity;
  std::string unit_price;
  std::optional<std::string> note;
  std::string created_at;
};

struct Document {
  std::string version;
  std::string timestamp;
  std::vector<Asset> assets;
  std::vector<Snapshot> snapshots;
};

}  // namespace bench

namespace zantel_lib::platform::json {

template <>
struct Describe<bench::Meta> {
  using T = bench::Meta;
  static constexpr std::string_view name = "Meta";
  static inline const auto fields = std::make_tuple(
      required("source", &T::source), required("revision", &T::revision), required("history", &T::history));
};

template <>
struct Describe<bench::Asset> {
  using T = bench::Asset;
  static constexpr std::string_view name = "Asset";
  static inline const auto fields = std::make_tuple(
      required("id", &T::id), required("category_id", &T::category_id), required("name", &T::name),
      required("currency", &T::currency), required("current_quantity", &T::current_quantity),
      required("current_unit_price", &T::current_unit_price),
      required("current_market_value", &T::current_market_value), required("tags", &T::tags),
      optional("attributes", &T::attributes), defaulted("sort_order", &T::sort_order),
      defaulted("is_visible", &T::is_visible, true), required("meta", &T::meta),
      optional("created_at", &T::created_at));
};

template <>
struct Describe<bench::Snapshot> {
  using T = bench::Snapshot;
  static constexpr std::string_view name = "Snapshot";
  static inline const auto fields =
      std::make_tuple(required("id", &T::id), required("asset_id", &T::asset_id),
                      required("snapshot_date", &T::snapshot_date), required("quantity", &T::quantity),
                      required("unit_price", &T::unit_price), optional("note", &T::note),
                      required("created_at", &T::created_at));
};

template <>
struct Describe<bench::Document> {
  using T = bench::Document;
  static constexpr std::string_view name = "Document";
  static inline const auto fields =
      std::make_tuple(required("version", &T::version), required("timestamp", &T::timestamp),
                      required("assets", &T::assets), required("snapshots", &T::snapshots));
};

}  // namespace zantel_lib::platform::json

namespace {

namespace json = zantel_lib::platform::json;

std::string id_text(unsigned n) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08x-10b1-426f-9247-%012x", n * 2654435761u, n);
  return buf;
}

const std::string& document() {
  static const std::string text = [] {
    bench::Document doc{"1.0", "2024-05-01T08:30:00+00:00", {}, {}};
    const char* names[] = {"Checking account",
                           "\xe6\x8b\x9b\xe5\x95\x86\xe9\x93\xb6\xe8\xa1\x8c \xe6\xb4\xbb\xe6\x9c\x9f",
                           "Broker \"main\"", "Fonds d'\xc3\xa9pargne"};
    for (unsigned i = 0; i < 6000; ++i) {
      bench::Asset a;
      a.id = id_text(i);
      a.category_id = id_text(i / 10 + 100000);
      a.name = names[i % 4] + std::to_string(i);
      a.currency = i % 3 ? "USD" : "CNY";
      a.current_quantity = i * 1.25;
      a.current_unit_price = 100.0 / (i + 3);
      a.current_market_value = a.current_quantity * a.current_unit_price;
      a.tags = {"core", "long term", "tag" + std::to_string(i % 17)};
      if (i % 2) a.attributes = R"({"ticker_symbol":"ABC","interest_rate":0.035})";
      a.sort_order = static_cast<int32_t>(i);
      a.meta = {"import", i * 7LL, {1.5, 2.25, i * 0.1}};
      a.created_at = "2024-01-01 00:00:00";
      doc.assets.push_back(std::move(a));
    }
    for (unsigned i = 0; doc.snapshots.size() < 40000; ++i) {
      bench::Snapshot s{id_text(i + 500000),
                        id_text(i % 6000),
                        "2024-0" + std::to_string(i % 9 + 1) + "-15",
                        std::to_string(i % 1000) + ".50",
                        "12.3400",
                        std::nullopt,
                        "2024-05-01 08:30:00"};
      if (i % 5 == 0) s.note = "monthly\tvaluation \xe2\x9c\x93";
      doc.snapshots.push_back(std::move(s));
    }
    return json::to_text(doc);
  }();
  return text;
}

void BM_TextReaderIntoRecords(benchmark::State& state) {
  const std::string& text = document();
  for (auto _ : state) {
    auto doc = json::from_text<bench::Document>(text);
    if (!doc) state.SkipWithError(doc.error().message().c_str());
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TextReaderIntoRecords)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(7);

void BM_NlohmannParse(benchmark::State& state) {
  const std::string& text = document();
  for (auto _ : state) {
    auto v = nlohmann::json::parse(text, nullptr, false);
    if (v.is_discarded()) state.SkipWithError("nlohmann::json::parse failed");
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(7);

// Keeps each repetition's throughput, to print the comparison after the usual table.
class ThroughputReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      const auto it = run.counters.find("bytes_per_second");
      if (it != run.counters.end()) mb_per_s[run.run_name.function_name].push_back(it->second.value / 1e6);
    }
  }
  std::map<std::string, std::vector<double>> mb_per_s;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ThroughputReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto& ours = reporter.mb_per_s["BM_TextReaderIntoRecords"];
  const auto& theirs = reporter.mb_per_s["BM_NlohmannParse"];
  if (!ours.empty() && ours.size() == theirs.size()) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < ours.size(); ++i) ratios.push_back(ours[i] / theirs[i]);
    const double ratio = bench::median(ratios);
    bench::row("JSON read into records vs nlohmann::json::parse",
               bench::fixed(document().size() / 1e6, " MB", 1), bench::fixed(bench::median(ours), " MB/s", 0),
               bench::fixed(bench::median(theirs), " MB/s", 0), bench::fixed(ratio, "x faster"),
               bench::fixed(*std::min_element(ratios.begin(), ratios.end())) + "-" +
                   bench::fixed(*std::max_element(ratios.begin(), ratios.end())),
               "-", "-");
  }
  benchmark::Shutdown();
}
