/*
 * Checks portfolio snapshots, where one header row and its lines, one per asset, are stored
 * together or not at all. Snapshots go in through the repository and come back as an asset's
 * history of header and line pairs. Row counts and the connection's autocommit state show what a
 * failed write leaves behind, both on its own and inside a transaction the caller has opened.
 */
#include <gtest/gtest.h>

#include "infra/db/transaction.h"
#include "infra/repo/repo_fixture.h"
#include "infra/repo/snapshot_repo.h"
#include "platform/decimal/decimal_test_support.h"

namespace zantel_lib::infra::repo::snapshot_repo {
namespace {

using platform::Decimal;
using platform::time::Timestamp;
using test::outcome;
using test::rows;
using test::scalar;

using platform::test::dec;
Timestamp at(std::string_view text) {
  return *Timestamp::parse_rfc3339(text);
}

class PortfolioSnapshotRepo : public test::RepoTest {
 protected:
  void SetUp() override {
    RepoTest::SetUp();
    // Creates the institution and category as well; the second asset then joins the same category.
    first_ = add_asset_with_parents("First");
    second_ = add_asset(first_.category_id, "Second");
  }

  // The same amount fills two fields and is not multiplied by the 7.10 rate. The history test
  // reads both back unchanged, so the repository stores them as given.
  static model::SnapshotRecord line(const Uuid& snapshot_id, const Uuid& asset_id, std::string_view amount) {
    return {snapshot_id, asset_id, dec(amount), "USD", dec("7.10"), dec(amount), dec("3")};
  }

  // Gives headers and lines as one text, so "1/0" means one snapshot without lines.
  std::string counts() {
    return scalar(
        conn(), "SELECT (SELECT COUNT(*) FROM snapshots) || '/' || (SELECT COUNT(*) FROM snapshot_records)");
  }

  model::Asset first_, second_;
};

// The older snapshot is inserted first and also holds a line for the second asset. The first
// asset's history must put the newer one on top and leave that other line out.
TEST_F(PortfolioSnapshotRepo, StoresLinesAndReadsAnAssetsHistoryNewestFirst) {
  const model::Snapshot older{Uuid::new_v4(), at("2024-01-31T10:00:00Z"), "month end"};
  const model::Snapshot newer{Uuid::new_v4(), at("2024-02-29T10:00:00.120Z"), std::nullopt};
  ASSERT_TRUE(
      create_snapshot(conn(), older, {line(older.id, first_.id, "10.50"), line(older.id, second_.id, "1")}));
  ASSERT_TRUE(create_snapshot(conn(), newer, {line(newer.id, first_.id, "12")}));
  EXPECT_EQ(rows(conn(), "SELECT timestamp, IFNULL(note, 'NULL') FROM snapshots ORDER BY timestamp"),
            (std::vector<std::string>{"2024-01-31T10:00:00+00:00|month end",
                                      "2024-02-29T10:00:00.120+00:00|NULL"}));

  auto history = get_snapshot_history(conn(), first_.id);
  ASSERT_TRUE(history) << history.error().message();
  // Turns a line as written into the line as read back.
  auto expected_line = [](model::SnapshotRecord r) {
    r.unit_price.reset();  // not stored
    return r;
  };
  using Pair = std::pair<model::Snapshot, model::SnapshotRecord>;
  EXPECT_EQ(*history, (std::vector<Pair>{{newer, expected_line(line(newer.id, first_.id, "12"))},
                                         {older, expected_line(line(older.id, first_.id, "10.50"))}}));
  // Checks the text as well, so the trailing zero of "10.50" has to survive.
  EXPECT_EQ(history->back().second.original_amount.to_string(), "10.50");
  // An asset without lines has an empty history, not an error.
  EXPECT_TRUE(get_snapshot_history(conn(), add_asset(first_.category_id, "Third").id)->empty());
}

TEST_F(PortfolioSnapshotRepo, ASnapshotWithoutLinesIsStoredAlone) {
  ASSERT_TRUE(create_snapshot(conn(), {Uuid::new_v4(), at("2024-01-31T00:00:00Z"), std::nullopt}, {}));
  EXPECT_EQ(counts(), "1/0");
}

// The cases fail on an unknown asset after two good lines, on the same asset twice, and on a line
// whose snapshot id is not the header's. In all three the header and any earlier lines must be
// gone as well.
TEST_F(PortfolioSnapshotRepo, AFailingLineLeavesNothingStored) {
  const model::Snapshot snapshot{Uuid::new_v4(), at("2024-01-31T00:00:00Z"), std::nullopt};
  struct Case {
    std::vector<model::SnapshotRecord> lines;
    std::string error;
  };
  const Case cases[] = {
      {{line(snapshot.id, first_.id, "1"), line(snapshot.id, second_.id, "2"),
        line(snapshot.id, Uuid::new_v4(), "3")},
       "FOREIGN KEY constraint failed"},
      {{line(snapshot.id, first_.id, "1"), line(snapshot.id, first_.id, "2")},
       "UNIQUE constraint failed: snapshot_records.snapshot_id, snapshot_records.asset_id"},
      {{line(Uuid::new_v4(), first_.id, "1")}, "FOREIGN KEY constraint failed"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(create_snapshot(conn(), snapshot, c.lines)), c.error);
    EXPECT_EQ(counts(), "0/0");
    // Back in autocommit mode, so the failed call has not left its transaction open for later
    // statements to fall into.
    EXPECT_TRUE(conn().is_autocommit());
  }
  // The id used in the failed attempts is still free, which confirms that no header remained;
  // storing it a second time then hits the unique constraint.
  ASSERT_TRUE(create_snapshot(conn(), snapshot, {}));
  EXPECT_EQ(outcome(create_snapshot(conn(), snapshot, {})), "UNIQUE constraint failed: snapshots.id");
}

// When the caller already has a transaction open, a failing snapshot must undo its own rows only.
// The snapshot written before it stays and is kept by the caller's commit.
TEST_F(PortfolioSnapshotRepo, InsideACallersTransactionOnlyTheFailedSnapshotIsUndone) {
  auto outer = db::Transaction::begin(conn());
  ASSERT_TRUE(outer);
  const model::Snapshot kept{Uuid::new_v4(), at("2024-01-31T00:00:00Z"), std::nullopt};
  ASSERT_TRUE(create_snapshot(conn(), kept, {line(kept.id, first_.id, "1")}));
  const model::Snapshot failed{Uuid::new_v4(), at("2024-02-29T00:00:00Z"), std::nullopt};
  EXPECT_FALSE(create_snapshot(conn(), failed, {line(failed.id, Uuid::new_v4(), "1")}));
  EXPECT_FALSE(conn().is_autocommit());  // the caller's transaction is still open
  ASSERT_TRUE(outer->commit());
  // The kept header and its line; the failed snapshot's header, written before its bad line, is
  // not counted.
  EXPECT_EQ(counts(), "1/1");
}

// One unreadable column fails the whole history. Timestamps without an offset are refused, with a
// space or a "T" in the middle, while one with an offset other than UTC is accepted.
TEST_F(PortfolioSnapshotRepo, StoredValuesThatDoNotReadFailTheHistory) {
  const model::Snapshot snapshot{Uuid::new_v4(), at("2024-01-31T00:00:00Z"), std::nullopt};
  struct Case {
    std::string sql;
    std::string outcome;
  };
  const Case cases[] = {
      {"UPDATE snapshots SET timestamp = '2024-01-31 00:00:00'", "Query is not read-only"},
      {"UPDATE snapshots SET timestamp = '2024-01-31T00:00:00'", "Query is not read-only"},
      {"UPDATE snapshots SET id = 'x'; UPDATE snapshot_records SET snapshot_id = 'x';",
       "Query is not read-only"},
      {"UPDATE snapshot_records SET base_amount = 'many'", "Query is not read-only"},
      {"UPDATE snapshot_records SET original_amount = x'35'",
       "Invalid column type Blob at index: 4, name: original_amount"},
      {"UPDATE snapshots SET note = x'00'", "Invalid column type Blob at index: 2, name: note"},
      {"UPDATE snapshots SET timestamp = '2024-01-31T08:00:00+08:00'", "ok"},
  };
  for (const auto& c : cases) {
    // Removing the headers has to take their lines along, because the next insert uses the same
    // snapshot and asset ids again.
    raw("DELETE FROM snapshots");
    ASSERT_TRUE(create_snapshot(conn(), snapshot, {line(snapshot.id, first_.id, "1")}));
    // Run as a batch because one case holds two statements. That case renames the snapshot id in
    // the header and then in the line, and between the two the line points at no header, so
    // enforcement is switched off around it.
    ASSERT_TRUE(conn().execute_batch("PRAGMA foreign_keys = OFF; " + c.sql + "; PRAGMA foreign_keys = ON;"));
    auto history = get_snapshot_history(conn(), first_.id);
    EXPECT_EQ(outcome(history), c.outcome) << c.sql;
    if (history) {
      ASSERT_EQ(history->size(), 1u);
      // Only the "+08:00" case gets here: 08:00 at that offset is 00:00 UTC, the instant first
      // stored.
      EXPECT_EQ(history->front().first.timestamp, at("2024-01-31T00:00:00Z"));  // converted to UTC
    }
  }
}

// Fills the header, line and dated valuation tables, then checks that they are emptied while the
// two assets from SetUp and the metadata row stay.
TEST_F(PortfolioSnapshotRepo, DeleteAllEmptiesTheThreeValuationTablesOnly) {
  const model::Snapshot snapshot{Uuid::new_v4(), at("2024-01-31T00:00:00Z"), std::nullopt};
  ASSERT_TRUE(create_snapshot(conn(), snapshot, {line(snapshot.id, first_.id, "1")}));
  ASSERT_TRUE(upsert_asset_snapshot(conn(), {Uuid::new_v4(), first_.id, *Date::parse("2024-01-31"), dec("1"),
                                             dec("1"), dec("1"), "CNY", dec("1"), std::nullopt, "", ""}));
  ASSERT_TRUE(delete_all_snapshots(conn()));
  EXPECT_EQ(counts(), "0/0");
  EXPECT_EQ(scalar(conn(), "SELECT COUNT(*) FROM asset_snapshots"), "0");
  EXPECT_EQ(scalar(conn(), "SELECT COUNT(*) FROM assets"), "2");
  EXPECT_EQ(scalar(conn(), "SELECT COUNT(*) FROM app_metadata"), "1");
}

}  // namespace
}  // namespace zantel_lib::infra::repo::snapshot_repo
