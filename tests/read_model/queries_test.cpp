// Filtered and searched asset lists, hierarchy lists, metadata and currencies, valuation and life-event
// ranges, over a small fixture written through the MCP writes.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "read_model/asset_queries.h"
#include "read_model/read_model_fixture.h"
#include "read_model/snapshot_queries.h"

namespace zantel_lib::read_model {
namespace {

using model::AssetLiquidity;
using model::AssetNature;
using model::AssetRisk;
using model::AssetStatus;
using test::ReadModelDb;

// A failed read is reported with its message and then yields an empty list, so the caller's
// comparison still runs. The names are copied into strings of their own, since a row holds just a
// view.
std::vector<std::string> names(const platform::Result<std::vector<model::AssetRow>>& rows) {
  EXPECT_TRUE(rows) << (rows ? "" : rows.error().message());
  std::vector<std::string> out;
  if (rows)
    for (const auto& r : *rows) out.emplace_back(r.name);
  return out;
}

class AssetQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument is the sort order. It runs against the order of insertion for both
    // institutions and categories, so a list that ignored it would come out reversed.
    db_.institution("i1", "Bank", 2);
    db_.institution("i2", "Broker", 1);
    db_.category("c1", "i1", "Cash", 1);
    db_.category("c2", "i2", "Stocks", 0);
    cash_ = db_.asset("c1", "Cash Wallet", AssetNature::Asset, AssetLiquidity::VeryHigh, AssetRisk::Low);
    fund_ = db_.asset("c2", "Index_Fund", AssetNature::Asset, AssetLiquidity::Low, AssetRisk::High, "USD");
    loan_ = db_.asset("c1", "Car loan", AssetNature::Liability, AssetLiquidity::Medium, AssetRisk::High);
    // Quantity times price gives 300, 500 and 100. With 50 and 10 in the two rows inserted below,
    // the five values differ, and the descending order is fund, wallet, loan, Bond, Fluid.
    db_.valuation(cash_, "2024-01-01", "1", "300");
    db_.valuation(fund_, "2024-01-01", "10", "50");
    db_.valuation(loan_, "2024-01-01", "1", "100");
    // The loan's name has nothing in common with this tag, so a search that finds it by the tag
    // has really read the tags.
    db_.sql("UPDATE assets SET tags = '[\"retirement\"]' WHERE id = ?1", {loan_});
    // An interface-written row: "fixed" liquidity, status in capitals.
    db_.sql(
        "INSERT INTO assets (id, category_id, name, currency, status, liquidity, current_market_value) "
        "VALUES "
        "('ui', 'c2', 'Bond', 'CNY', 'ARCHIVED', 'fixed', 50)");
    // This row has its level of risk in capitals, while the one above leaves risk out altogether.
    // Both must be found as Low.
    db_.sql(
        "INSERT INTO assets (id, category_id, name, currency, status, liquidity, risk, current_market_value) "
        "VALUES ('ui2', 'c2', 'Fluid', 'CNY', 'active', 'fluid', 'LOW', 10)");
  }
  ReadModelDb db_;
  std::string cash_, fund_, loan_;
};

TEST_F(AssetQueries, FiltersMatchEveryStoredSpellingOfALevel) {
  // Each case sets just the fields it is about and leaves the others absent, which means no
  // restriction.
  auto with = [](auto set) {
    read_model::AssetFilter f;
    set(f);
    return std::optional(f);
  };
  struct Case {
    std::string what;
    std::optional<read_model::AssetFilter> filter;
    std::vector<std::string> expected;
  };
  // The expected names are in the order the list returns them, by descending market value, so
  // these cases check the order as well as the filter. An absent filter and a filter with no field
  // set must give the same five rows.
  const std::vector<Case> cases{
      {"none", std::nullopt, {"Index_Fund", "Cash Wallet", "Car loan", "Bond", "Fluid"}},
      {"all absent", read_model::AssetFilter{}, {"Index_Fund", "Cash Wallet", "Car loan", "Bond", "Fluid"}},
      {"currency", with([](auto& f) { f.currency = "USD"; }), {"Index_Fund"}},
      {"liability and high risk",
       with([](auto& f) {
         // Both conditions must hold. Index_Fund is High in risk too, but it is an asset and stays
         // out.
         f.nature = AssetNature::Liability;
         f.risk = AssetRisk::High;
       }),
       {"Car loan"}},
      {"low liquidity finds low and fixed",
       with([](auto& f) { f.liquidity = AssetLiquidity::Low; }),
       {"Index_Fund", "Bond"}},
      {"very high liquidity finds very_high and fluid",
       with([](auto& f) { f.liquidity = AssetLiquidity::VeryHigh; }),
       {"Cash Wallet", "Fluid"}},
      {"low risk finds low and LOW",
       with([](auto& f) { f.risk = AssetRisk::Low; }),
       {"Cash Wallet", "Bond", "Fluid"}},
      {"active status",
       with([](auto& f) { f.status = AssetStatus::Active; }),
       {"Index_Fund", "Cash Wallet", "Car loan", "Fluid"}},
      {"archived finds capitals", with([](auto& f) { f.status = AssetStatus::Archived; }), {"Bond"}},
      {"category and status",
       with([](auto& f) {
         // Active alone would also return Index_Fund and Fluid, which belong to the other
         // category.
         f.category_id = "c1";
         f.status = AssetStatus::Active;
       }),
       {"Cash Wallet", "Car loan"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(names(read_model::list_assets(db_.conn(), c.filter)), c.expected) << c.what;
}

// A row the filter leaves out after reading it must leave nothing behind in the row read after it.
TEST_F(AssetQueries, ListedRowsEqualTheRowsReadAlone) {
  // Bond gets a value in optional columns that Fluid, changed next, holds as NULL. If reading Bond
  // left anything behind, Fluid would show the attributes or the tag of its neighbour.
  db_.sql(
      "UPDATE assets SET tags = '[\"old\"]', attributes = '{\"k\":1}', last_snapshot_value = 5, "
      "last_snapshot_time = '2024-01-01', latest_snapshot_time = '2024-01-02' WHERE id = 'ui'");
  db_.sql("UPDATE assets SET attributes = NULL, created_at = NULL WHERE id = 'ui2'");
  read_model::AssetFilter active;
  active.status = AssetStatus::Active;
  // The first pass keeps all rows. The second drops the archived Bond after the fill above, which
  // is the case where a reused row could carry old values over.
  for (const auto& filter : {std::optional<read_model::AssetFilter>(), std::optional(active)}) {
    auto rows = read_model::list_assets(db_.conn(), filter);
    ASSERT_TRUE(rows);
    for (const auto& row : *rows) {
      auto alone = read_model::get_asset(db_.conn(), row.id);
      // The outer check is for a read that failed, the inner one for a row that wasn't found. Both
      // must pass before the double dereference.
      ASSERT_TRUE(alone && *alone);
      EXPECT_EQ(row, **alone) << row.id;
    }
  }
}

TEST_F(AssetQueries, RowsKeepTheirTextsAfterTheirListIsGone) {
  // A name longer than a block of kept texts takes a block of its own, between rows that share one.
  const std::string long_name(20000, 'n');
  db_.sql("UPDATE assets SET name = '" + long_name + "' WHERE id = '" + fund_ + "'");
  std::vector<model::AssetRow> kept;
  {
    auto rows = read_model::list_assets(db_.conn(), std::nullopt);
    ASSERT_TRUE(rows);
    // This copies the rows but not the list, which is destroyed at the end of the block. From then
    // on the views in the copies depend on the rows themselves keeping the texts alive.
    kept = *rows;
  }
  ASSERT_EQ(kept.size(), 5u);
  for (const auto& row : kept) {
    auto alone = read_model::get_asset(db_.conn(), std::string(row.id));
    ASSERT_TRUE(alone && *alone);
    EXPECT_EQ(row, **alone) << row.id;
  }
  // The comparison above would also pass if both ways of reading cut the name short in the same
  // way. Counting the full text of 20000 characters rules that out.
  EXPECT_EQ(std::count_if(kept.begin(), kept.end(), [&](const auto& row) { return row.name == long_name; }),
            1);
}

TEST_F(AssetQueries, ARowWrittenByTheInterfaceReadsNormalised) {
  auto row = read_model::get_asset(db_.conn(), "ui");
  ASSERT_TRUE(row && *row);
  EXPECT_EQ((*row)->status, "Archived");
  EXPECT_EQ((*row)->liquidity, "Low");
  // The insert gave a market value of 50 and no base value, and the row reads its base value as
  // 50.
  EXPECT_EQ((*row)->current_base_market_value, 50);
  // An unknown id is not an error: the read succeeds and holds no row.
  auto missing = read_model::get_asset(db_.conn(), "nope");
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
}

// Matching ignores case, as WALLET finds Cash Wallet, and accepts part of a text, as retire finds
// the tag retirement. A keyword without a match gives an empty list and no error.
TEST_F(AssetQueries, SearchMatchesNamesAndTagsWithLikeRules) {
  EXPECT_EQ(names(read_model::search_assets(db_.conn(), "WALLET")), std::vector<std::string>{"Cash Wallet"});
  EXPECT_EQ(names(read_model::search_assets(db_.conn(), "retire")), std::vector<std::string>{"Car loan"});
  // The keyword's underscore is a wildcard: everything with a name matches.
  EXPECT_EQ(names(read_model::search_assets(db_.conn(), "_")).size(), 5u);
  EXPECT_TRUE(names(read_model::search_assets(db_.conn(), "zzz")).empty());
}

// Broker and Stocks have the lower sort orders and come first, although they were inserted second.
TEST_F(AssetQueries, HierarchyListsBySortOrder) {
  auto institutions = read_model::list_institutions(db_.conn());
  ASSERT_TRUE(institutions);
  ASSERT_EQ(institutions->size(), 2u);
  EXPECT_EQ((*institutions)[0].name, "Broker");
  auto all = read_model::list_categories(db_.conn(), std::nullopt);
  ASSERT_TRUE(all);
  ASSERT_EQ(all->size(), 2u);
  EXPECT_EQ((*all)[0].name, "Stocks");
  auto of_bank = read_model::list_categories(db_.conn(), std::string("i1"));
  ASSERT_TRUE(of_bank);
  ASSERT_EQ(of_bank->size(), 1u);
  // An institution that doesn't exist gives an empty list, the same as one without categories
  // would.
  auto of_none = read_model::list_categories(db_.conn(), std::string("zz"));
  ASSERT_TRUE(of_none);
  EXPECT_TRUE(of_none->empty());
  auto category = read_model::get_category(db_.conn(), "c2");
  ASSERT_TRUE(category && *category);
  EXPECT_EQ((*category)->institution_id, "i2");
}

// The lists sort by market value themselves; they must agree with the engine's sort, ties and NULLs
// included, over more rows than a small sort handles in one piece.
TEST(AssetOrder, ListAndSearchAgreeWithTheEnginesSortByMarketValue) {
  ReadModelDb db;
  db.institution("i1", "Bank");
  db.category("c1", "i1", "Cash");
  // The list mixes repeated numbers, two spellings of five, zero with negative zero, a huge value
  // and NULLs, so many rows tie. Their relative order then has to match the engine's, which is the
  // hard part of this test.
  const char* values[] = {"5", "NULL", "-2", "5", "0", "-0.0", "1e300", "NULL", "5.0", "-2", "0.5", "5"};
  // One transaction around the 300 inserts spares a commit for each of them.
  db.sql("BEGIN");
  // 7919 shares no factor with 1000, so the ids are distinct and jump about: a000, a919, a838. Id
  // order and insertion order therefore differ, and ties settled by the wrong one would show.
  // Stepping through the 12 values by 5 visits each of them once in 12 rows, so each is used 25
  // times.
  for (int i = 0; i < 300; ++i) {
    db.sql(
        fmt::format("INSERT INTO assets (id, category_id, name, currency, current_market_value) VALUES "
                    "('a{:03}', 'c1', 'Asset {}', 'CNY', {})",
                    (i * 7919) % 1000, i, values[(i * 5) % std::size(values)]));
  }
  db.sql("COMMIT");
  // The query names no second sort key. What it returns for equal values is the engine's own
  // choice, and the expected order is read from it and not written down here.
  auto engine_order = [&](std::string_view where) {
    auto ids = db.conn().query_rows(
        fmt::format("SELECT id FROM assets {} ORDER BY current_market_value DESC", where), {},
        [](const infra::db::Row& row) { return row.get_text(0); });
    EXPECT_TRUE(ids);
    return ids ? *ids : std::vector<std::string>{};
  };
  auto ids = [](const platform::Result<std::vector<model::AssetRow>>& rows) {
    EXPECT_TRUE(rows) << (rows ? "" : rows.error().message());
    std::vector<std::string> out;
    if (rows)
      for (const auto& r : *rows) out.emplace_back(r.id);
    return out;
  };
  EXPECT_EQ(ids(read_model::list_assets(db.conn(), std::nullopt)), engine_order(""));
  // The keyword matches Asset 1, 10 to 19 and 100 to 199, in total 111 rows. The inserts set no
  // tags, so a condition on the name alone selects the same rows.
  EXPECT_EQ(ids(read_model::search_assets(db.conn(), "Asset 1")),
            engine_order("WHERE name LIKE '%Asset 1%'"));
}

// The steps take away more and more: first the value is NULL, then the rows are gone, then the
// table. The order matters, as nothing can be stored after the table is dropped.
TEST(BaseCurrency, FallsBackToCnyWheneverNoneCanBeRead) {
  ReadModelDb db;
  EXPECT_EQ(read_model::get_base_currency(db.conn()), "CNY");  // the slot holds NULL
  auto meta = read_model::load_app_metadata(db.conn());
  ASSERT_TRUE(meta);
  // A key whose value is NULL is left out of the loaded metadata, so callers see it as absent.
  EXPECT_FALSE(meta->contains("base_currency"));
  db.base_currency("USD");
  EXPECT_EQ(read_model::get_base_currency(db.conn()), "USD");
  db.sql("DELETE FROM app_metadata");
  EXPECT_EQ(read_model::get_base_currency(db.conn()), "CNY");
  db.sql("DROP TABLE app_metadata");
  // Without the table the base currency still falls back to CNY, while loading the metadata
  // reports the failure. A caller that needs to notice a broken database can't rely on the former.
  EXPECT_EQ(read_model::get_base_currency(db.conn()), "CNY");
  EXPECT_FALSE(read_model::load_app_metadata(db.conn()));
}

// CNY has no rate here, so it is put in front of the stored codes. EUR has one and isn't added
// again. The comparison respects case: usd differs from the stored USD, so both appear.
TEST(Currencies, BaseFirstUnlessStoredAmongTheRates) {
  struct Case {
    std::string base;
    std::vector<std::string> expected;
  };
  for (const auto& c : std::vector<Case>{
           {"CNY", {"CNY", "EUR", "USD"}}, {"EUR", {"EUR", "USD"}}, {"usd", {"usd", "EUR", "USD"}}}) {
    ReadModelDb db;
    // USD has two rates but must be listed once.
    db.rate("USD", "2024-01-01", "7.1");
    db.rate("USD", "2024-02-01", "7.2");
    db.rate("EUR", "2024-01-01", "7.8");
    db.base_currency(c.base);
    auto list = read_model::list_currencies(db.conn());
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, c.expected) << c.base;
  }
  ReadModelDb empty;
  EXPECT_EQ(*read_model::list_currencies(empty.conn()), std::vector<std::string>{"CNY"});
}

class SnapshotQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.institution("i1", "Bank");
    db_.category("c1", "i1", "Cash");
    asset_ = db_.asset("c1", "Wallet", AssetNature::Asset, AssetLiquidity::High, AssetRisk::Low);
    // The dates are inserted out of order, so ascending results can't come from the order of
    // insertion.
    for (const char* date : {"2024-03-01", "2024-01-01", "2024-02-01"})
      db_.valuation(asset_, date, "1", "10");
  }
  std::vector<std::string> dates(const platform::Result<std::vector<model::SnapshotRow>>& rows) {
    EXPECT_TRUE(rows);
    std::vector<std::string> out;
    if (rows)
      for (const auto& r : *rows) out.emplace_back(r.snapshot_date);
    return out;
  }
  ReadModelDb db_;
  std::string asset_;
};

// Both bounds are inclusive: with from and to on the same day, that day's valuation is returned. A
// limit keeps the earliest rows of the range, so 1 from mid-January gives February and not March.
// Zero or a negative limit means no limit.
TEST_F(SnapshotQueries, RangesAndLimitsKeepAscendingOrder) {
  using V = std::vector<std::string>;
  auto filter = [](std::optional<std::string> from, std::optional<std::string> to,
                   std::optional<std::int64_t> limit) {
    return std::optional(read_model::SnapshotFilter{from, to, limit});
  };
  struct Case {
    std::optional<read_model::SnapshotFilter> filter;
    V expected;
  };
  for (const auto& c : std::vector<Case>{
           {std::nullopt, {"2024-01-01", "2024-02-01", "2024-03-01"}},
           {filter({}, {}, {}), {"2024-01-01", "2024-02-01", "2024-03-01"}},
           {filter({}, "2024-02-01", {}), {"2024-01-01", "2024-02-01"}},
           {filter("2024-02-01", "2024-02-01", {}), {"2024-02-01"}},
           {filter("2024-01-15", {}, 1), {"2024-02-01"}},
           {filter({}, {}, 0), {"2024-01-01", "2024-02-01", "2024-03-01"}},
           {filter({}, {}, -3), {"2024-01-01", "2024-02-01", "2024-03-01"}},
       })
    EXPECT_EQ(dates(read_model::list_snapshots(db_.conn(), asset_, c.filter)), c.expected);
  // An asset id without valuations gives an empty list, not an error.
  EXPECT_EQ(dates(read_model::list_snapshots(db_.conn(), "other", std::nullopt)), V{});
}

// The newest rows are chosen first and then put in ascending order, so 2 gives February before
// March. Zero means no rows here, unlike the limit of a range, while a negative count means all of
// them. A count beyond the three stored returns what there is.
TEST_F(SnapshotQueries, LatestAreTheNewestInAscendingOrder) {
  using V = std::vector<std::string>;
  EXPECT_EQ(dates(read_model::latest_snapshots(db_.conn(), asset_, 2)), (V{"2024-02-01", "2024-03-01"}));
  EXPECT_EQ(dates(read_model::latest_snapshots(db_.conn(), asset_, 0)), V{});
  EXPECT_EQ(dates(read_model::latest_snapshots(db_.conn(), asset_, -1)),
            (V{"2024-01-01", "2024-02-01", "2024-03-01"}));
  EXPECT_EQ(dates(read_model::latest_snapshots(db_.conn(), asset_, 9)),
            (V{"2024-01-01", "2024-02-01", "2024-03-01"}));
}

TEST(LifeEventQueries, BoundedByInclusiveDates) {
  ReadModelDb db;
  // The ids are random and the dates out of order, so the ascending results below must come from
  // sorting by the event date.
  for (const char* date : {"2024-05-01", "2023-01-01", "2024-01-01"})
    db.sql(
        "INSERT INTO life_events (id, event_date, title, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?4)",
        {platform::uuid::Uuid::new_v4().to_string(), date, std::string("E ") + date, "2024-01-01T00:00:00Z"});
  // The returned texts are the events' dates, which is enough to tell the three apart.
  auto titles = [&](std::optional<std::string> from, std::optional<std::string> to) {
    std::vector<std::string> out;
    auto events = read_model::list_life_events(db.conn(), from, to);
    EXPECT_TRUE(events);
    if (events)
      for (const auto& e : *events) out.push_back(e.event_date);
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(titles({}, {}), (V{"2023-01-01", "2024-01-01", "2024-05-01"}));
  // An event on the bound itself is included, here for the lower bound and below for the upper
  // one.
  EXPECT_EQ(titles("2024-01-01", {}), (V{"2024-01-01", "2024-05-01"}));
  EXPECT_EQ(titles({}, "2024-01-01"), (V{"2023-01-01", "2024-01-01"}));
}

}  // namespace
}  // namespace zantel_lib::read_model
