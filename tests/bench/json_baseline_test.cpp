// json_reader_bench's nlohmann baseline, reading through the SAX reader into records, gives the records
// ours gives and is no slower than the obvious use of that library: its tree, then each member taken
// out. CPU time of this thread, alternating, the median of the per-round ratios.
#include <gtest/gtest.h>
#include <time.h>

#include "backup_shaped.h"
#include "rounds.h"

namespace {

double cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

TEST(JsonBaseline, SaxIntoRecordsReadsWhatOursReadsAndIsNoSlowerThanTheTree) {
  // Unknown members at every level, skipped by all three readers alike.
  std::string text = bench::backup_shaped_text(300, 3000);
  text.insert(text.find(R"("id":")"), R"("unknown":[{"id":"y"}],"flag":null,)");  // the first asset's
  text.insert(1, R"("extra":{"assets":[{"id":"x"}],"n":[1,[2]]},)");

  const auto ours = zantel_lib::platform::json::from_text<bench::Document>(text);
  ASSERT_TRUE(ours) << ours.error().message();
  const auto sax = bench::read_through_sax(text);
  ASSERT_EQ(sax.assets.size(), 300u);
  ASSERT_EQ(sax.snapshots.size(), 3000u);
  EXPECT_TRUE(sax == *ours);
  EXPECT_TRUE(bench::read_through_tree(text) == *ours);

  const auto timed = [&](auto read) {
    return [&text, read] {
      const double start = cpu_ms();
      read(text);
      return cpu_ms() - start;
    };
  };
  EXPECT_LT(
      bench::alternate_measures(9, timed(bench::read_through_sax), timed(bench::read_through_tree)).ratio,
      1.0);
}

}  // namespace
