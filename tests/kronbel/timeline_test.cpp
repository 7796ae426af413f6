// kronbel's own timeline: values carried forward, liabilities, unreadable amounts and rates, ids that are
// no UUID, and a missing filter versus an empty one. Rows are written as SQL because the product's
// writers refuse the malformed ids and amounts these cases need.
#include "kronbel/timeline.h"

#include <gtest/gtest.h>

#include "infra/db/db.h"
#include "support/temp_dir.h"

namespace kronbel {
namespace {

namespace db = zantel_lib::infra::db;

// kA is stored as an asset, kL as a liability and kB with the nature text "debt", which the
// timeline does not know. All three are well-formed UUIDs, unlike the two ids SetUp adds beside
// them.
constexpr const char* kA = "00000000-0000-4000-8000-00000000000a";
constexpr const char* kB = "00000000-0000-4000-8000-00000000000b";
constexpr const char* kL = "00000000-0000-4000-8000-00000000000c";

struct Valuation {
  std::string asset, date, amount, rate;
};

class TimelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    connection_.emplace(db::open_connection(dir_.path() / "t.db").value());
    ASSERT_TRUE(db::run_migrations(*connection_));
    ASSERT_TRUE(connection_->execute_batch(
        "INSERT INTO institutions (id, name, institution_type) VALUES ('i', 'I', 'bank');"
        "INSERT INTO asset_categories (id, institution_id, name) VALUES ('c', 'i', 'C');"));
    for (const auto& [id, nature] : std::vector<std::pair<std::string, std::string>>{{kA, "asset"},
                                                                                     {kB, "debt"},
                                                                                     {kL, "liability"},
                                                                                     {"not-a-uuid", "asset"},
                                                                                     {"also-not", "asset"}}) {
      ASSERT_TRUE(connection_->execute(
          "INSERT INTO assets (id, category_id, name, nature) VALUES (?1, 'c', ?1, ?2)", {id, nature}));
    }
  }

  // Row ids run on across calls through next_id_, but the update times start again at second 0
  // with each call. The index is appended as one digit, so a call takes at most ten rows before
  // the times stop sorting as written. A failed insert ends this helper, not the calling test.
  void add(const std::vector<Valuation>& valuations) {
    for (std::size_t i = 0; i < valuations.size(); ++i) {
      const auto& v = valuations[i];
      // Update times in insertion order, so same-date rows arrive as written.
      ASSERT_TRUE(
          connection_->execute("INSERT INTO asset_snapshots (id, asset_id, snapshot_date, amount, currency, "
                               "exchange_rate, updated_at) "
                               "VALUES (?1, ?2, ?3, ?4, 'USD', ?5, ?6)",
                               {std::to_string(next_id_), v.asset, v.date, v.amount, v.rate,
                                "2026-01-01 00:00:0" + std::to_string(i)}));
      ++next_id_;
    }
  }

  // Without an argument there is no filter. An error is recorded as a test failure and turned into
  // an empty list, so a test that expects an error calls compute_timeline itself.
  std::vector<TimelinePoint> timeline(const std::optional<std::vector<std::string>>& ids = std::nullopt) {
    auto points = compute_timeline(*connection_, ids);
    EXPECT_TRUE(points) << points.error();
    return points.value_or(std::vector<TimelinePoint>{});
  }

  // Declared before connection_, so the connection to the file inside it is destroyed first.
  zantel_test::TempDir dir_;
  std::optional<db::Connection> connection_;
  int next_id_ = 0;
};

using Points = std::vector<TimelinePoint>;

TEST_F(TimelineTest, CarriesValuesForwardUntilReplaced) {
  EXPECT_EQ(timeline(), Points{});
  EXPECT_EQ(timeline(std::vector<std::string>{kA}), Points{});
  // Day 1 is kA's 100. Day 2 adds kB's 5 at rate 2, giving 110. On day 3 kA's 80 replaces its 100
  // while kB's 10 carries over, giving 90. The rows go in out of date order and the points still
  // come back by date.
  add({{kA, "2026-01-01", "100", "1"}, {kA, "2026-01-03", "80", "1"}, {kB, "2026-01-02", "5", "2"}});
  EXPECT_EQ(timeline(), (Points{{"2026-01-01", 100}, {"2026-01-02", 110}, {"2026-01-03", 90}}));
}

TEST_F(TimelineTest, AnUnreadableNatureOwnsAndUnreadableValuesCountZero) {
  // Day 1 is 100 - 30 = 70. The amount "abc" counts 0, yet its date still gets a point. The rate
  // "x" makes kA worth 0 on day 3, which replaces the earlier 100 and leaves -30. Then kB's 7 is
  // added, not subtracted, giving -23.
  add({{kA, "2026-01-01", "100", "1"},
       {kL, "2026-01-01", "30", "1"},
       {kB, "2026-01-02", "abc", "1"},
       {kA, "2026-01-03", "100", "x"},
       {kB, "2026-01-04", "7", "1"}});
  EXPECT_EQ(timeline(),
            (Points{{"2026-01-01", 70}, {"2026-01-02", 70}, {"2026-01-03", -30}, {"2026-01-04", -23}}));
}

TEST_F(TimelineTest, IdsThatAreNoUuidShareOneSlot) {
  // The later 3 replaces the 10 because both ids land in one slot; separate slots would give 13.
  // kA then adds 1.
  add({{"not-a-uuid", "2026-01-01", "10", "1"},
       {"also-not", "2026-01-01", "3", "1"},
       {kA, "2026-01-02", "1", "1"}});
  EXPECT_EQ(timeline(), (Points{{"2026-01-01", 3}, {"2026-01-02", 4}}));
}

TEST_F(TimelineTest, FilterKeepsOnlyTheListedUuids) {
  add({{kA, "2026-01-01", "100", "1"},
       {kB, "2026-01-02", "10", "1"},
       {"not-a-uuid", "2026-01-03", "1", "1"}});
  // Listing kB twice does not count it twice, and a date whose rows are all filtered out gets no
  // point.
  EXPECT_EQ(timeline(std::vector<std::string>{kB, kB, "junk"}), (Points{{"2026-01-02", 10}}));
  // An empty list keeps nothing, where a missing list keeps every row.
  EXPECT_EQ(timeline(std::vector<std::string>{}), Points{});
  // A malformed id in the filter matches nothing, not even a row stored under the same text.
  EXPECT_EQ(timeline(std::vector<std::string>{"junk", "not-a-uuid"}), Points{});
}

TEST_F(TimelineTest, AnUnreadableColumnIsAnError) {
  // A NULL nature fails the whole computation, where an unknown text such as "debt" merely counts
  // as an asset.
  ASSERT_TRUE(connection_->execute("UPDATE assets SET nature = NULL WHERE id = ?1", {kA}));
  add({{kA, "2026-01-01", "100", "1"}});
  // Also when the filter would drop the row.
  for (const auto& ids :
       {std::optional<std::vector<std::string>>(), std::optional(std::vector<std::string>{kB})}) {
    const auto points = compute_timeline(*connection_, ids);
    ASSERT_FALSE(points);
    EXPECT_NE(points.error().find("Null"), std::string::npos) << points.error();
  }
}

}  // namespace
}  // namespace kronbel
