// Reading a backup-shaped document of about 10 MB: our TextReader straight into records against
// nlohmann::json's reading of the same text, into its tree (parse) and into nothing (its SAX reader with
// a handler that keeps nothing, the least that reader does). The sides alternate round by round after a
// warm-up round (rounds.h); a round is a few reads. Prints a row of the two median rates and their ratio
// for each of nlohmann's readers.
//   json_reader_bench [--rounds 7]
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

// A reading of the whole text a round, a few times: its rate in MB/s.
template <class Read>
double rate(Read&& read) {
  constexpr int kReads = 3;
  const std::string& text = document();
  const double ms = bench::time_ms([&] {
    for (int i = 0; i < kReads; ++i) read(text);
  });
  return kReads * static_cast<double>(text.size()) / 1e3 / ms;
}

void into_records(const std::string& text) {
  auto doc = json::from_text<bench::Document>(text);
  if (!doc) {
    std::fprintf(stderr, "json_reader_bench: %s\n", doc.error().message().c_str());
    std::exit(1);
  }
}

void into_tree(const std::string& text) {
  if (nlohmann::json::parse(text, nullptr, false).is_discarded()) std::exit(1);
}

// Takes every event and keeps nothing.
struct Discard : nlohmann::json_sax<nlohmann::json> {
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }
};

void into_nothing(const std::string& text) {
  Discard discard;
  if (!nlohmann::json::sax_parse(text, &discard)) std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 7;
  for (int i = 1; i + 1 < argc; i += 2)
    if (std::string_view(argv[i]) == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
  const std::string size = bench::fixed(document().size() / 1e6, " MB", 1);
  for (const auto& [name, theirs] : {std::pair{"nlohmann::json::parse", &into_tree},
                                     {"nlohmann::json::sax_parse, kept nothing", &into_nothing}}) {
    // Rates: the ratio of ours over theirs is how many times faster ours is.
    const auto c = bench::alternate_measures(
        rounds, [] { return rate(into_records); }, [&] { return rate(theirs); });
    bench::row(std::string("JSON read into records vs ") + name, size, bench::fixed(c.zantel_ms, " MB/s", 0),
               bench::fixed(c.baseline_ms, " MB/s", 0), bench::fixed(c.ratio, "x faster"),
               bench::fixed(c.lowest) + "-" + bench::fixed(c.highest), "-", "-");
  }
}
