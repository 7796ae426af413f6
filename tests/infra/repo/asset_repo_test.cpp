/*
 * Checks the asset repository against a real migrated database, with SQLite's own constraints in
 * play. Tests build assets in a shared category, write them through the repository and read them
 * back through its single and list lookups. Where a test needs a stored value the repository would
 * not produce, it rewrites the row with raw SQL after a normal insert. Between them the tests fix
 * three outcomes for a stored value: it round-trips, it is replaced by a fallback, or it fails the
 * read with an exact message.
 */
#include "infra/repo/asset_repo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>

#include "infra/repo/repo_fixture.h"

namespace zantel_lib::infra::repo::asset_repo {
namespace {

using model::AssetLiquidity;
using model::AssetNature;
using model::AssetRisk;
using model::AssetStatus;
using test::outcome;
using test::rows;
using test::scalar;

// Supplies the parent rows an asset needs. Foreign keys are enforced, so an asset pointing at an
// unknown category is refused on insert.
class AssetRepo : public test::RepoTest {
 protected:
  void SetUp() override {
    // The base step opens the connection that both inserts below use, so it has to come first.
    RepoTest::SetUp();
    institution_ = add_institution();
    // A category carries its institution's id, hence the order of these two inserts.
    category_ = add_category(institution_.id);
  }

  // An asset with every stored field set.
  model::Asset full_asset() {
    auto asset = asset_in(category_.id, "Fund");
    asset.currency = "USD";
    // The numbers are exact in binary (12.5 * 3.25 = 40.625), so the == comparisons after a round
    // trip need no tolerance.
    asset.current_quantity = 12.5;
    asset.current_unit_price = 3.25;
    asset.current_market_value = 40.625;
    // Hidden, Liability, Low and High all differ from what the reader falls back to (Active,
    // Asset, VeryHigh, Low). A fallback therefore shows up as a change when a test starts from
    // this asset.
    asset.status = AssetStatus::Hidden;
    asset.nature = AssetNature::Liability;
    asset.liquidity = AssetLiquidity::Low;
    asset.risk = AssetRisk::High;
    // Non-ASCII text and a double quote make the JSON encoding of the tags matter: the quote has
    // to be escaped in the column and unescaped on reading.
    asset.tags = {"long term", "引号\""};
    asset.attributes = R"({"isin":"X"})";
    asset.adjusted_cost_basis = 30;
    asset.realized_pnl = -1.5;
    asset.cumulative_invested = 100;
    asset.cumulative_withdrawn = 60;
    asset.last_snapshot_value = 40;
    asset.last_snapshot_time = "2024-03-31";
    asset.latest_snapshot_time = "2024-03-31";
    return asset;
  }

  model::AssetCategory category_;
  model::Institution institution_;
};

// Follows one row through create, read, update and delete. Whole-struct equality is used so that a
// field dropped by the insert, the update or the reader shows as a mismatch.
TEST_F(AssetRepo, StoresEveryFieldAndReadsItBack) {
  auto asset = full_asset();
  // The caller's creation time must not be kept: the value read back has to look like "YYYY-MM-DD
  // HH:MM:SS", which this text does not.
  asset.created_at = "ignored";
  asset.current_base_market_value = 9;  // never stored
  asset.realized_pnl_base = 9;
  ASSERT_TRUE(create_asset(conn(), asset));

  auto read = get_asset(conn(), asset.id);
  // Two layers are tested: the result says whether the query worked, the optional inside it
  // whether a row was found.
  ASSERT_TRUE(read && *read) << outcome(read);
  ASSERT_TRUE((*read)->created_at);
  EXPECT_TRUE(std::regex_match(*(*read)->created_at, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
  auto expected = asset;
  // The creation time is not known before the write, so it is taken from the row; its shape was
  // checked above.
  expected.created_at = (*read)->created_at;
  // The two base-currency fields were set to 9 before the write and must come back as 0.
  expected.current_base_market_value = 0;
  expected.realized_pnl_base = 0;
  EXPECT_EQ(**read, expected);
  // Looks at the stored text itself, since a writer and reader that changed together would still
  // round-trip. Low liquidity is stored as "fixed", not "low", though the reader accepts both
  // spellings.
  EXPECT_EQ(rows(conn(), "SELECT status, nature, liquidity, risk, tags FROM assets"),
            std::vector<std::string>{R"(hidden|liability|fixed|high|["long term","引号\""])"});

  // An update changes every field but created_at.
  auto changed = expected;
  changed.name = "Fund B";
  changed.liquidity = AssetLiquidity::VeryHigh;
  // Emptied fields must overwrite what was stored: no tags become "[]", and the two optionals
  // below must read back without a value instead of keeping the old one.
  changed.tags.clear();
  changed.attributes.reset();
  changed.last_snapshot_value.reset();
  // A different creation time is passed in to show that the update leaves the column alone; the
  // expectation is set back to the original time before comparing.
  changed.created_at = "2000-01-01 00:00:00";
  ASSERT_TRUE(update_asset(conn(), changed));
  changed.created_at = expected.created_at;
  EXPECT_EQ(**get_asset(conn(), asset.id), changed);
  EXPECT_EQ(scalar(conn(), "SELECT liquidity || ' ' || tags FROM assets"), "very_high []");

  // An unknown id is a successful lookup with an empty optional, not an error.
  EXPECT_FALSE(get_asset(conn(), Uuid::new_v4())->has_value());
  EXPECT_TRUE(update_asset(conn(), asset_in(category_.id)));  // no such row: nothing changes
  // Deleting an unknown id succeeds too, so a caller cannot tell from the result whether a row was
  // removed.
  EXPECT_TRUE(delete_asset(conn(), Uuid::new_v4()));
  ASSERT_TRUE(delete_asset(conn(), asset.id));
  EXPECT_TRUE(get_all_assets(conn())->empty());
}

// Damages one stored asset per case and checks that the read still succeeds, with only the
// affected fields replaced. Comparing the whole struct also proves that the neighbouring fields
// are left untouched.
TEST_F(AssetRepo, UnusableStoredValuesFallBack) {
  struct Case {
    std::string set;  // applied to the one stored row
    // Edits a copy of the asset as written into what the reader should return, so a case names
    // just the fields that change.
    std::function<void(model::Asset&)> expect;
  };
  // For tags the whole text must be a JSON array of strings. An object, an array holding a number,
  // or text after the closing bracket gives no tags at all, while surrounding spaces are accepted.
  // Attributes are not parsed: text that is not JSON comes back unchanged.
  const Case cases[] = {
      {"status = 'Active'", [](auto& a) { a.status = AssetStatus::Active; }},
      {"status = 'gone'", [](auto& a) { a.status = AssetStatus::Active; }},
      {"status = 'archived'", [](auto& a) { a.status = AssetStatus::Archived; }},
      {"liquidity = 'low'", [](auto& a) { a.liquidity = AssetLiquidity::Low; }},
      {"liquidity = 'fixed'", [](auto& a) { a.liquidity = AssetLiquidity::Low; }},
      {"liquidity = 'fluid'", [](auto& a) { a.liquidity = AssetLiquidity::VeryHigh; }},
      {"liquidity = 'medium'", [](auto& a) { a.liquidity = AssetLiquidity::Medium; }},
      {"liquidity = NULL", [](auto& a) { a.liquidity = AssetLiquidity::VeryHigh; }},
      {"nature = NULL", [](auto& a) { a.nature = AssetNature::Asset; }},
      {"nature = x'05'", [](auto& a) { a.nature = AssetNature::Asset; }},
      {"risk = NULL", [](auto& a) { a.risk = AssetRisk::Low; }},
      {"risk = 'HIGH'", [](auto& a) { a.risk = AssetRisk::High; }},  // any letter case, as every reader
      {"risk = 'critical'", [](auto& a) { a.risk = AssetRisk::Low; }},
      {"nature = 'Liability'", [](auto& a) { a.nature = AssetNature::Liability; }},
      {"status = 'Archived'", [](auto& a) { a.status = AssetStatus::Archived; }},
      {"tags = 'not json'", [](auto& a) { a.tags.clear(); }},
      {"tags = '{\"a\": 1}'", [](auto& a) { a.tags.clear(); }},
      {"tags = '[1]'", [](auto& a) { a.tags.clear(); }},
      {"tags = '[\"x\"] y'", [](auto& a) { a.tags.clear(); }},
      {"tags = ' [\"x\", \"y\"] '",
       [](auto& a) {
         a.tags = {"x", "y"};
       }},
      {"attributes = 'not json {'", [](auto& a) { a.attributes = "not json {"; }},
      {"realized_pnl = NULL, adjusted_cost_basis = 'x'",
       [](auto& a) {
         // NULL and non-numeric text both read as 0 in these totals. The current quantity and
         // market value have no such fallback, as the next test shows.
         a.realized_pnl = 0;
         a.adjusted_cost_basis = 0;
       }},
      {"cumulative_invested = x'00', cumulative_withdrawn = 7",
       [](auto& a) {
         // A blob counts as 0 as well, while a stored whole number is read as that number.
         a.cumulative_invested = 0;
         a.cumulative_withdrawn = 7;
       }},
      {"current_quantity = 5", [](auto& a) { a.current_quantity = 5.0; }},
      {"id = 'abc', category_id = 'def'",
       [](auto& a) {
         // Text that is not a UUID reads as the nil id, but a blob in the id column fails the
         // read.
         a.id = Uuid::nil();
         a.category_id = Uuid::nil();
       }},
  };
  for (const auto& c : cases) {
    // Starts over with a fresh row, so damage from one case cannot carry into the next.
    raw("DELETE FROM assets");
    const auto stored = full_asset();
    ASSERT_TRUE(create_asset(conn(), stored));
    raw("PRAGMA foreign_keys = OFF");
    raw("UPDATE assets SET " + c.set);
    raw("PRAGMA foreign_keys = ON");
    auto listed = get_all_assets(conn());
    ASSERT_TRUE(listed) << c.set << ": " << listed.error().message();
    ASSERT_EQ(listed->size(), 1u);
    auto expected = stored;
    // Filled in at insert time, so it differs from run to run and is copied instead of predicted.
    expected.created_at = listed->front().created_at;
    c.expect(expected);
    EXPECT_EQ(listed->front(), expected) << c.set;
  }
}

// Stores a good and a damaged asset side by side. One unreadable row fails both list calls
// entirely, with no partial list, while a lookup of the good row by id still works.
TEST_F(AssetRepo, ValuesWithoutAFallbackFailEveryRead) {
  struct Case {
    std::string set;
    // The exact message. The index counts the query's columns from zero, so id is 0 and
    // latest_snapshot_time is 17.
    std::string error;
  };
  // TEXT columns turn numbers into text, so a blob is what stands for a stored value of another type.
  const Case cases[] = {
      {"status = NULL", "Invalid column type Null at index: 7, name: status"},
      {"tags = NULL", "Invalid column type Null at index: 8, name: tags"},
      {"name = x'33'", "Invalid column type Blob at index: 2, name: name"},
      {"current_quantity = NULL", "Invalid column type Null at index: 4, name: current_quantity"},
      {"current_market_value = 'one'", "Invalid column type Text at index: 6, name: current_market_value"},
      {"attributes = x'05'", "Invalid column type Blob at index: 12, name: attributes"},
      {"last_snapshot_value = 'x'", "Invalid column type Text at index: 15, name: last_snapshot_value"},
      {"latest_snapshot_time = x'01'", "Invalid column type Blob at index: 17, name: latest_snapshot_time"},
      {"id = x'01'", "Invalid column type Blob at index: 0, name: id"},
      // The status is read before the quantities.
      {"current_quantity = NULL, status = NULL", "Invalid column type Null at index: 7, name: status"},
  };
  for (const auto& c : cases) {
    raw("DELETE FROM assets");
    const auto good = add_asset(category_.id, "Good");
    const auto bad = add_asset(category_.id, "Bad");
    // Only the second row is damaged; the first stays readable for the last check of the loop.
    raw("UPDATE assets SET " + c.set + " WHERE id = ?1", {bad.id.to_string()});
    EXPECT_EQ(outcome(get_all_assets(conn())), c.error) << c.set;
    EXPECT_EQ(outcome(get_assets_by_category(conn(), category_.id)), c.error) << c.set;
    // Once the id column holds a blob, a lookup by the old id no longer matches the row, so the
    // single reads are skipped.
    if (c.set.starts_with("id")) continue;
    EXPECT_EQ(outcome(get_asset(conn(), bad.id)), c.error) << c.set;
    EXPECT_EQ(outcome(get_asset(conn(), good.id)), "ok");
  }
}

// Sets up five assets in two categories with archived, hidden, active and NULL statuses, then
// compares what the active list, the category list, the count and the full list include.
TEST_F(AssetRepo, ListsFilterAndOrderAsDocumented) {
  const auto other = add_category(institution_.id, "Other");
  auto archived = asset_in(category_.id, "A archived");
  archived.status = AssetStatus::Archived;
  auto hidden = asset_in(category_.id, "B hidden");
  hidden.status = AssetStatus::Hidden;
  for (const auto& a : {archived, hidden}) ASSERT_TRUE(create_asset(conn(), a));
  add_asset(category_.id, "C active");
  add_asset(other.id, "D other");
  add_asset(category_.id, "E no status");
  // Needs raw SQL because the status field of an asset has no NULL to write.
  raw("UPDATE assets SET status = NULL WHERE name = 'E no status'");

  // Hidden and active ones, by category id text and then name; neither archived nor NULL status.
  std::vector<std::pair<std::string, std::string>> expected = {{category_.id.to_string(), "B hidden"},
                                                               {category_.id.to_string(), "C active"},
                                                               {other.id.to_string(), "D other"}};
  // Category ids are random, so which category comes first varies between runs. Sorting the pairs
  // gives the same order as the query: id text, then name.
  std::ranges::sort(expected);
  // Succeeds although a row with a NULL status cannot be read, because the query filters that row
  // out first.
  auto active = get_active_assets(conn());
  ASSERT_TRUE(active) << active.error().message();
  std::vector<std::pair<std::string, std::string>> listed;
  for (const auto& a : *active) listed.emplace_back(a.category_id.to_string(), a.name);
  EXPECT_EQ(listed, expected);

  // The lists below do not filter by status and would fail on the NULL row, so it is removed
  // before they run.
  raw("DELETE FROM assets WHERE status IS NULL");
  // The archived, hidden and active assets of this category; the full list below adds "D other"
  // and gives 4.
  EXPECT_EQ(get_assets_by_category(conn(), category_.id)->size(), 3u);
  EXPECT_EQ(*count_assets_in_category(conn(), category_.id), 3);  // archived ones count
  EXPECT_EQ(get_all_assets(conn())->size(), 4u);
}

// The active list leaves out what the row's own reader reads as archived, whatever its letter case; a
// text no reader knows reads as active and is listed.
TEST_F(AssetRepo, ActiveListReadsTheStatusAsTheRowDoes) {
  struct Case {
    const char* stored;
    // Serves as the expectation for both the row reader and the list filter, which have to agree.
    bool listed;
  };
  const Case cases[] = {{"archived", false}, {"Archived", false}, {"ARCHIVED", false},
                        {"Hidden", true},    {"ACTIVE", true},    {"closed", true}};
  for (const Case& c : cases) {
    raw("DELETE FROM assets");
    const auto asset = add_asset(category_.id, "Fund");
    raw("UPDATE assets SET status = ?1", {c.stored});
    const auto read = get_asset(conn(), asset.id);
    ASSERT_TRUE(read && *read) << c.stored;
    // For "ARCHIVED" the reader must give Archived and the list must be empty; for "closed" the
    // reader gives another status and the list holds the one row.
    EXPECT_EQ((*read)->status != AssetStatus::Archived, c.listed) << c.stored;
    const auto active = get_active_assets(conn());
    ASSERT_TRUE(active) << c.stored;
    EXPECT_EQ(active->size(), c.listed ? 1u : 0u) << c.stored;
  }
}

TEST_F(AssetRepo, NameCheckIsExactAndPerCategory) {
  const auto other = add_category(institution_.id, "Other");
  add_asset(category_.id, "Checking");
  struct Case {
    Uuid category;
    std::string name;
    bool exists;
  };
  // Starting from one match, the other rows differ in letter case, in a trailing space and in
  // category, and any one of these is enough for the name to count as free.
  const Case cases[] = {{category_.id, "Checking", true},
                        {category_.id, "checking", false},
                        {category_.id, "Checking ", false},
                        {other.id, "Checking", false}};
  for (const auto& c : cases) EXPECT_EQ(*asset_name_exists(conn(), c.category, c.name), c.exists) << c.name;
}

// Gives one asset a dated valuation only, another a portfolio line only and a third neither, so a
// check that skipped one of the two tables would fail here.
TEST_F(AssetRepo, HasSnapshotsLooksAtBothValuationTables) {
  const auto plain = add_asset(category_.id, "Plain");
  const auto dated = add_asset(category_.id, "Dated");
  const auto in_portfolio = add_asset(category_.id, "Portfolio");
  raw("INSERT INTO asset_snapshots (id, asset_id, snapshot_date, amount, currency, exchange_rate) "
      "VALUES ('s1', ?1, '2024-01-31', '1', 'CNY', '1')",
      {dated.id.to_string()});
  // The portfolio header goes in before its line, because the line's snapshot id is a foreign key.
  raw("INSERT INTO snapshots (id, timestamp) VALUES ('p1', '2024-01-31T00:00:00+00:00')");
  raw("INSERT INTO snapshot_records VALUES ('p1', ?1, '1', 'CNY', '1', '1')", {in_portfolio.id.to_string()});
  EXPECT_FALSE(*asset_has_snapshots(conn(), plain.id));
  EXPECT_TRUE(*asset_has_snapshots(conn(), dated.id));
  EXPECT_TRUE(*asset_has_snapshots(conn(), in_portfolio.id));
}

// Create, update and single delete put their own context line above the database's message, and
// full() shows both.
TEST_F(AssetRepo, WritesWrapTheEngineErrorInTheirContext) {
  const auto asset = add_asset(category_.id);
  struct Case {
    db::Result<void> result;
    std::string full;
  };
  // Points at a category that does not exist, as does the moved copy below, which keeps the id of
  // a stored asset so that the update finds a row.
  auto orphan = asset_in(Uuid::new_v4());
  auto moved = asset;
  moved.category_id = Uuid::new_v4();
  // The three writes run while this array is being initialized, in the order listed; the loop
  // afterwards only inspects their results.
  const Case cases[] = {
      {create_asset(conn(), asset),
       "Failed to create asset\n\nCaused by:\n    UNIQUE constraint failed: assets.id"},
      {create_asset(conn(), orphan),
       "Failed to create asset\n\nCaused by:\n    FOREIGN KEY constraint failed"},
      {update_asset(conn(), moved),
       "Failed to update asset\n\nCaused by:\n    FOREIGN KEY constraint failed"},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.result);
    EXPECT_EQ(c.result.error().full(), c.full);
  }
  // Forces deletes to fail. The trigger fires per row, so it relies on the asset stored at the top
  // still being there.
  raw("CREATE TRIGGER keep BEFORE DELETE ON assets BEGIN SELECT RAISE(ABORT, 'kept'); END");
  EXPECT_EQ(delete_asset(conn(), asset.id).error().full(), "Failed to delete asset\n\nCaused by:\n    kept");
  // Deleting all assets passes the database's message on without a context line, unlike the single
  // delete above.
  EXPECT_EQ(delete_all_assets(conn()).error().full(), "kept");
}

}  // namespace
}  // namespace zantel_lib::infra::repo::asset_repo
