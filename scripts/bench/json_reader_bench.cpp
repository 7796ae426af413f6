// Reading a backup-shaped document of about 10 MB into records: our TextReader straight into them,
// against nlohmann::json's reading of the same text into its tree (parse, the records not yet taken
// out), and against its SAX reader storing each value into its field as it comes (backup_shaped.h).
// The memory settings are the program's own. A round is one read of each side, the sides alternating
// round by round after a warm-up round (rounds.h). Prints a row of the two median rates and their ratio
// for each of nlohmann's readers.
//   json_reader_bench [--rounds 7]
//   json_reader_bench --profile N   (our reads alone, N times, for a profiler; prints nothing)
#include <cstdio>
#include <string>

#include "backup_shaped.h"
#include "platform/memory/allocator.h"
#include "rounds.h"

namespace {

namespace json = zantel_lib::platform::json;

const std::string& document() {
  static const std::string text = bench::backup_shaped_text(6000, 40000);
  return text;
}

// One read of the whole text: its rate in MB/s.
template <class Read>
double rate(Read&& read) {
  const std::string& text = document();
  const double ms = bench::time_ms([&] { read(text); });
  return static_cast<double>(text.size()) / 1e3 / ms;
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "json_reader_bench: %s\n", what);
  std::exit(1);
}

void into_records(const std::string& text) {
  auto doc = json::from_text<bench::Document>(text);
  if (!doc) fail(doc.error().message().c_str());
}

void into_tree(const std::string& text) {
  if (nlohmann::json::parse(text, nullptr, false).is_discarded()) fail("nlohmann::json::parse");
}

void through_sax(const std::string& text) {
  if (bench::read_through_sax(text).snapshots.empty()) fail("nlohmann::json::sax_parse");
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 7;
  int profiled = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string_view(argv[i]) == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
    if (std::string_view(argv[i]) == "--profile") profiled = std::max(1, std::atoi(argv[i + 1]));
  }
  // As the program does at start.
  zantel_lib::platform::memory::keep_freed_memory();
  if (profiled > 0) {
    for (int r = 0; r < profiled; ++r) into_records(document());
    return 0;
  }
  const std::string size = bench::fixed(document().size() / 1e6, " MB", 1);
  struct Theirs {
    const char* name;
    void (*read)(const std::string&);
    double goal;  // how many times faster ours must be; 0 for none
  };
  for (const auto& [name, theirs, goal] :
       {Theirs{"nlohmann::json::parse (its tree)", &into_tree, 8},
        Theirs{"nlohmann::json::sax_parse into records", &through_sax, 0}}) {
    // Rates: the ratio of ours over theirs is how many times faster ours is.
    const auto c = bench::alternate_measures(
        rounds, [] { return rate(into_records); }, [&] { return rate(theirs); });
    bench::row(std::string("JSON read into records vs ") + name, size, bench::fixed(c.zantel_ms, " MB/s", 0),
               bench::fixed(c.baseline_ms, " MB/s", 0), bench::fixed(c.ratio, "x faster"),
               bench::fixed(c.lowest) + "-" + bench::fixed(c.highest),
               goal > 0 ? ">= " + bench::fixed(goal, "x", 0) : "-",
               goal > 0 ? bench::met(c.ratio >= goal) : "-");
  }
}
