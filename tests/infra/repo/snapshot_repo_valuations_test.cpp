/*
 * Runs the snapshot repository's upsert, lookup, listing and delete functions against a real
 * SQLite connection supplied by the fixture. Rows go in through the upsert and come back through
 * the repository's reads, while raw SQL is used to check the stored text or to plant states that
 * the upsert would not write. The fixture creates one asset per test first, because the foreign
 * key refuses a snapshot whose asset is unknown. Reads have two layers: an outer result for
 * database errors and, for single rows, an inner optional that is empty when no row matches.
 */
#include <gtest/gtest.h>

#include <regex>

#include "infra/repo/repo_fixture.h"
#include "infra/repo/snapshot_repo.h"
#include "platform/decimal/decimal_test_support.h"

namespace zantel_lib::infra::repo::snapshot_repo {
namespace {

using platform::Decimal;
using test::outcome;
using test::rows;

using platform::test::dec;
// The parse result is dereferenced unchecked, so pass a valid date literal.
Date day(std::string_view text) {
  return *Date::parse(text);
}

class ValuationRepo : public test::RepoTest {
 protected:
  // The base set-up must come first, as the asset is added through what the fixture provides.
  void SetUp() override {
    RepoTest::SetUp();
    asset_ = add_asset_with_parents();
  }

  // The quantity is also passed as the amount, so the amount is not quantity times price:
  // "1200.50" at 1.50 still gives an amount of 1200.50. Each call draws a new id, and both time
  // stamps stay empty.
  model::AssetSnapshot valuation(std::string_view date, std::string_view quantity = "2",
                                 std::optional<std::string> note = std::nullopt) const {
    return {
        Uuid::new_v4(),  asset_.id, day(date), dec(quantity), dec("1.50"), dec(quantity), "USD", dec("7.1"),
        std::move(note), "",        ""};
  }

  // The stored row as read back, with the time stamps the database gave it.
  model::AssetSnapshot as_stored(model::AssetSnapshot s, const model::AssetSnapshot& read) const {
    // The parameter is a copy, so the caller's snapshot keeps its empty stamps. Only the stamps
    // are taken from the read row; a difference in another field still fails the comparison.
    s.created_at = read.created_at;
    s.updated_at = read.updated_at;
    return s;
  }

  model::Asset asset_;
};

TEST_F(ValuationRepo, UpsertStoresAndReadsBackByDateAndId) {
  const auto s = valuation("2024-01-31", "1200.50", "first");
  ASSERT_TRUE(upsert_asset_snapshot(conn(), s));
  auto by_date = get_asset_snapshot_by_date(conn(), asset_.id, s.snapshot_date);
  // Both layers are checked here because the lines below dereference them twice.
  ASSERT_TRUE(by_date && *by_date) << outcome(by_date);
  EXPECT_EQ(**by_date, as_stored(s, **by_date));
  EXPECT_EQ((*by_date)->quantity.to_string(), "1200.50");  // the stored scale is kept
  EXPECT_EQ((*by_date)->unit_price.to_string(), "1.50");
  // regex_match must cover the whole string, so a 'T' separator, a fraction or an offset would
  // fail.
  const std::regex current_timestamp(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");
  EXPECT_TRUE(std::regex_match((*by_date)->created_at, current_timestamp));
  EXPECT_TRUE(std::regex_match((*by_date)->updated_at, current_timestamp));
  // Reading the columns without the repository shows that decimals are kept as text, which is why
  // the trailing zero of 1200.50 survives.
  EXPECT_EQ(rows(conn(),
                 "SELECT quantity, unit_price, amount, exchange_rate, typeof(quantity) FROM asset_snapshots"),
            std::vector<std::string>{"1200.50|1.50|1200.50|7.1|text"});

  EXPECT_EQ(**get_asset_snapshot(conn(), s.id), **by_date);
  // A missing row is a success holding an empty optional, not an error.
  EXPECT_FALSE(get_asset_snapshot(conn(), Uuid::new_v4())->has_value());
  EXPECT_FALSE(get_asset_snapshot_by_date(conn(), asset_.id, day("2024-02-01"))->has_value());
}

TEST_F(ValuationRepo, ASecondUpsertOnTheSameDateKeepsTheFirstIdAndCreationTime) {
  const auto first = valuation("2024-01-31", "1", "note");
  ASSERT_TRUE(upsert_asset_snapshot(conn(), first));
  // As if an earlier writer had stored RFC 3339 stamps.
  raw("UPDATE asset_snapshots SET created_at = '2024-01-31T08:00:00+00:00', updated_at = 'old'");
  // This snapshot has its own new id, which the upsert drops in favour of the stored row's.
  auto second = valuation("2024-01-31", "3");
  ASSERT_TRUE(upsert_asset_snapshot(conn(), second));

  auto all = get_all_asset_snapshots(conn());
  ASSERT_TRUE(all) << all.error().message();
  ASSERT_EQ(all->size(), 1u);
  const auto& stored = all->front();
  EXPECT_EQ(stored.id, first.id);
  EXPECT_EQ(stored.quantity, dec("3"));
  EXPECT_FALSE(stored.note.has_value());  // an absent note clears the stored one
  EXPECT_EQ(stored.created_at, "2024-01-31T08:00:00+00:00");
  // The planted 'old' is replaced by a fresh stamp, whereas created_at above keeps even its
  // foreign format.
  EXPECT_TRUE(std::regex_match(stored.updated_at, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
}

TEST_F(ValuationRepo, ListsNewestFirst) {
  EXPECT_TRUE(get_asset_snapshots(conn(), asset_.id)->empty());
  EXPECT_FALSE(get_latest_asset_snapshot(conn(), asset_.id)->has_value());
  // The dates are inserted out of order, so neither insertion order nor its reverse can pass for
  // newest first.
  for (const auto* date : {"2024-02-29", "2023-12-31", "2024-03-31"}) {
    ASSERT_TRUE(upsert_asset_snapshot(conn(), valuation(date)));
  }
  // Another asset gets the latest date of all. A listing that forgot to filter by asset would put
  // 2025-01-01 first; the unfiltered read counts it, giving 3 + 1 = 4.
  const auto other = add_asset(asset_.category_id, "Other");
  auto elsewhere = valuation("2025-01-01");
  elsewhere.asset_id = other.id;
  ASSERT_TRUE(upsert_asset_snapshot(conn(), elsewhere));

  const auto listed = get_asset_snapshots(conn(), asset_.id);
  ASSERT_TRUE(listed) << listed.error().message();
  std::vector<std::string> dates;
  for (const auto& s : *listed) dates.push_back(s.snapshot_date.to_string());
  EXPECT_EQ(dates, (std::vector<std::string>{"2024-03-31", "2024-02-29", "2023-12-31"}));
  EXPECT_EQ((*get_latest_asset_snapshot(conn(), asset_.id))->snapshot_date, day("2024-03-31"));
  EXPECT_EQ(get_all_asset_snapshots(conn())->size(), 4u);

  const auto latest = **get_latest_asset_snapshot(conn(), asset_.id);
  // Deleting an id that matches no row counts as success.
  EXPECT_TRUE(delete_asset_snapshot(conn(), Uuid::new_v4()));
  ASSERT_TRUE(delete_asset_snapshot(conn(), latest.id));
  // With 2024-03-31 deleted, the next older date becomes the latest.
  EXPECT_EQ((*get_latest_asset_snapshot(conn(), asset_.id))->snapshot_date, day("2024-02-29"));
}

TEST_F(ValuationRepo, UpsertPassesConstraintErrorsThroughAndWritesNothing) {
  const auto first = valuation("2024-01-31");
  ASSERT_TRUE(upsert_asset_snapshot(conn(), first));
  // The upsert replaces a row on the same asset and date, not on the same id. Reusing an id under
  // another date is therefore a plain constraint error.
  auto same_id = valuation("2024-02-29");
  same_id.id = first.id;
  EXPECT_EQ(outcome(upsert_asset_snapshot(conn(), same_id)), "UNIQUE constraint failed: asset_snapshots.id");
  auto no_asset = valuation("2024-02-29");
  no_asset.asset_id = Uuid::new_v4();
  EXPECT_EQ(outcome(upsert_asset_snapshot(conn(), no_asset)), "FOREIGN KEY constraint failed");
  EXPECT_EQ(get_all_asset_snapshots(conn())->size(), 1u);
}

// One column of one row is spoiled per case, and each read that touches this row must return the
// error instead of skipping the row.
TEST_F(ValuationRepo, StoredValuesThatDoNotReadFailEveryReadThatReachesThem) {
  struct Case {
    std::string set;
    std::string error;
  };
  // The indexes in the messages count from zero in the order of the selected columns: id is 0,
  // amount 5, currency 6, note 8, created_at 9 and updated_at 10.
  const Case cases[] = {
      {"quantity = 'abc'", "Query is not read-only"},
      {"exchange_rate = '1e3'", "Query is not read-only"},
      {"id = 'not-a-uuid'", "Query is not read-only"},
      {"snapshot_date = '2024/01/31'", "Query is not read-only"},
      {"created_at = NULL", "Invalid column type Null at index: 9, name: created_at"},
      {"amount = x'31'", "Invalid column type Blob at index: 5, name: amount"},
      {"note = x'00'", "Invalid column type Blob at index: 8, name: note"},
      {"currency = CAST(x'ff' AS TEXT)",
       "Conversion error from type Text at index: 6, invalid utf-8 sequence from index 0"},
      // Every column is fetched before any is parsed.
      {"quantity = 'abc', updated_at = NULL", "Invalid column type Null at index: 10, name: updated_at"},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty table, so an earlier spoiled row cannot cause the error.
    raw("DELETE FROM asset_snapshots");
    const auto good = valuation("2024-01-31");
    // The spoiled row has the later date, so the read of the latest snapshot reaches it too.
    const auto bad = valuation("2024-02-29");
    ASSERT_TRUE(upsert_asset_snapshot(conn(), good));
    ASSERT_TRUE(upsert_asset_snapshot(conn(), bad));
    raw("UPDATE asset_snapshots SET " + c.set + " WHERE id = ?1", {bad.id.to_string()});
    EXPECT_EQ(outcome(get_all_asset_snapshots(conn())), c.error) << c.set;
    EXPECT_EQ(outcome(get_asset_snapshots(conn(), asset_.id)), c.error) << c.set;
    EXPECT_EQ(outcome(get_latest_asset_snapshot(conn(), asset_.id)), c.error) << c.set;
    // Once the id or date is overwritten, a lookup by the original id or date no longer finds the
    // row in at least one of the two reads below, so these cases stop here.
    if (c.set.starts_with("snapshot_date") || c.set.starts_with("id")) continue;
    EXPECT_EQ(outcome(get_asset_snapshot(conn(), bad.id)), c.error) << c.set;
    EXPECT_EQ(outcome(get_asset_snapshot_by_date(conn(), asset_.id, bad.snapshot_date)), c.error) << c.set;
    // A lookup that selects just the intact row is not disturbed by its spoiled neighbour.
    EXPECT_EQ(outcome(get_asset_snapshot(conn(), good.id)), "ok");
  }
}

}  // namespace
}  // namespace zantel_lib::infra::repo::snapshot_repo
