// How stored rows read back as MCP rows: the tag texts either side writes, and rows a hand-edited file holds.
#include "read_model/row_mapping.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/mcp_rows_json.h"
#include "platform/json/record.h"
#include "read_model/asset_queries.h"
#include "read_model/read_model_fixture.h"
#include "read_model/snapshot_queries.h"

namespace zantel_lib::read_model {
namespace {

using test::ReadModelDb;

TEST(TagNormalisers, ReadEitherSidesTextsAndFallBack) {
  // Each stored text goes through all four parsers, not just the one for its own column, so a case
  // also shows what the other three make of a word foreign to them.
  struct Case {
    std::string stored, status, nature, liquidity, risk;
  };
  // Unknown words read as Active, Asset, VeryHigh and Low. "fixed" means something to liquidity
  // alone and gives Low there, while "MEDIUM" is known to both liquidity and risk, capitals
  // included.
  for (const auto& c : std::vector<Case>{
           {"ARCHIVED", "Archived", "Asset", "VeryHigh", "Low"},
           {"Hidden", "Hidden", "Asset", "VeryHigh", "Low"},
           {"paused", "Active", "Asset", "VeryHigh", "Low"},
           {"Liability", "Active", "Liability", "VeryHigh", "Low"},
           {"debt", "Active", "Asset", "VeryHigh", "Low"},
           {"fixed", "Active", "Asset", "Low", "Low"},
           {"low", "Active", "Asset", "Low", "Low"},
           {"fluid", "Active", "Asset", "VeryHigh", "Low"},
           {"very_high", "Active", "Asset", "VeryHigh", "Low"},
           {"VeryHigh", "Active", "Asset", "VeryHigh", "Low"},
           {"MEDIUM", "Active", "Asset", "Medium", "Medium"},
           {"HIGH", "Active", "Asset", "High", "High"},
           {"critical", "Active", "Asset", "VeryHigh", "Low"},
       }) {
    EXPECT_EQ(model::to_mcp_text(read_model::parse_status(c.stored)), c.status) << c.stored;
    EXPECT_EQ(model::to_mcp_text(read_model::parse_nature(c.stored)), c.nature) << c.stored;
    EXPECT_EQ(model::to_mcp_text(read_model::parse_liquidity(c.stored)), c.liquidity) << c.stored;
    EXPECT_EQ(model::to_mcp_text(read_model::parse_risk(c.stored)), c.risk) << c.stored;
  }
}

// Supplies the institution and category that the asset rows hang from; stored() then puts one
// asset at a time under them.
class AssetRowMapping : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.institution("i1", "Bank");
    db_.category("c1", "i1", "Cash");
  }
  // One asset row with the given raw column texts, read back through get_asset.
  platform::Result<std::optional<model::AssetRow>> stored(std::string_view tags,
                                                          std::optional<std::string> attributes) {
    // Clearing the table lets a test call this in a loop while the asset keeps the id 'a1'.
    db_.sql("DELETE FROM assets");
    // Nature, liquidity, risk and quantity are not named, and the unit price is NULL, so the row
    // read back also shows what stands in for them.
    db_.sql(
        "INSERT INTO assets (id, category_id, name, currency, status, tags, attributes, current_unit_price, "
        "current_market_value) VALUES ('a1', 'c1', 'Wallet', 'CNY', 'active', ?1, ?2, NULL, 1234.5)",
        {tags, attributes});
    // The result has two layers: an error if the read failed, and an empty optional if no row was
    // found. That is why the tests check both row and *row.
    return read_model::get_asset(db_.conn(), "a1");
  }
  ReadModelDb db_;
};

// A tags text is taken whole or not at all: ["a",1] gives no tags rather than just "a", and the
// asset is still returned.
TEST_F(AssetRowMapping, ParsesTagsLenientlyAndKeepsTheRow) {
  struct Case {
    std::string stored;
    std::vector<std::string> tags;
  };
  for (const auto& c :
       std::vector<Case>{{R"(["a","b"])", {"a", "b"}},
                         {"[]", {}},
                         {"a,b", {}},
                         {R"(["a",1])", {}},
                         {R"({"a":"b"})", {}},
                         {R"(["a"] x)", {}},
                         {" \t[ \"a b\" ,\r\n\"\",\"ü\" ]\n", {"a b", "", "ü"}},
                         {R"(["say \"hi\"","\u00fc\ud83d\ude00","a\/b"])", {"say \"hi\"", "ü😀", "a/b"}},
                         {R"(["a",])", {}},
                         {R"(["a" "b"])", {}},
                         {R"(["a)", {}},
                         {R"([,"a"])", {}},
                         {"[\"a\tb\"]", {}},
                         {R"([["a"]])", {}},
                         {R"(["bad \x"])", {}}}) {
    auto row = stored(c.stored, std::nullopt);
    ASSERT_TRUE(row && *row) << c.stored;
    EXPECT_EQ((*row)->tags, c.tags) << c.stored;
  }
}

TEST_F(AssetRowMapping, WritesTheRowInDeclaredOrderWithSortedAttributesAndFallbacks) {
  // The key "a" comes twice and the later value wins, so {"b":1,"a":2,"a":3} is written as
  // {"a":3,"b":1}.
  auto row = stored("[]", R"({"b":1,"a":2,"a":3})");
  ASSERT_TRUE(row && *row);
  auto text = platform::json::to_text(**row);
  // created_at comes from the column default; everything before it is fixed.
  EXPECT_EQ(text.substr(0, text.find(",\"created_at\"")),
            R"({"id":"a1","category_id":"c1","name":"Wallet","currency":"CNY","current_quantity":0.0,)"
            R"("current_unit_price":0.0,"current_market_value":1234.5,"current_base_market_value":1234.5,)"
            R"("status":"Active","nature":"Asset","liquidity":"VeryHigh","risk":"Low","tags":[],)"
            R"("attributes":{"a":3,"b":1},"adjusted_cost_basis":0.0,"adjusted_cost_basis_base":0.0)");
  // Valid JSON of another kind and a cut-off object are treated alike: the attributes are absent
  // and the row survives.
  for (const std::string not_object : {"[1]", R"("x")", "null", "{"}) {
    auto other = stored("[]", not_object);
    ASSERT_TRUE(other && *other);
    EXPECT_FALSE((*other)->attributes) << not_object;
  }
}

TEST_F(AssetRowMapping, ANullRequiredColumnFailsTheWholeList) {
  // A good row stands beside the bad one to show that the list is not returned in part.
  db_.sql("INSERT INTO assets (id, category_id, name, currency) VALUES ('ok', 'c1', 'Fine', 'CNY')");
  db_.sql(
      "INSERT INTO assets (id, category_id, name, currency, status) VALUES ('bad', 'c1', 'Bad', 'CNY', "
      "NULL)");
  auto all = read_model::list_assets(db_.conn(), std::nullopt);
  ASSERT_FALSE(all);
  // NULL is not handled like an unknown word, which would read as Active. The column's index is
  // left open in the pattern, so moving the column in the query does not break the test; its name
  // is fixed.
  EXPECT_THAT(all.error().message(),
              ::testing::MatchesRegex("Invalid column type Null at index: [0-9]+, name: status"));
}

TEST(InstitutionRowMapping, VisibleOnlyForExactlyOne) {
  ReadModelDb db;
  // The values 1, 0, 2 and -1 show that the flag is compared with 1 and not merely tested for
  // being nonzero. 'odd_type' must come back untouched, and the icons, never set, have no key in
  // the output.
  db.sql(
      "INSERT INTO institutions (id, name, institution_type, sort_order, is_visible) VALUES "
      "('a', 'A', 'odd_type', 1, 1), ('b', 'B', 'bank', 2, 0), ('c', 'C', 'bank', 3, 2), ('d', 'D', 'bank', "
      "4, -1)");
  auto rows = read_model::list_institutions(db.conn());
  ASSERT_TRUE(rows);
  EXPECT_EQ(platform::json::to_text(*rows),
            R"([{"id":"a","name":"A","institution_type":"odd_type","sort_order":1,"is_visible":true},)"
            R"({"id":"b","name":"B","institution_type":"bank","sort_order":2,"is_visible":false},)"
            R"({"id":"c","name":"C","institution_type":"bank","sort_order":3,"is_visible":false},)"
            R"({"id":"d","name":"D","institution_type":"bank","sort_order":4,"is_visible":false}])");
  // An odd number reads as false, but NULL is an error, and one such row fails the whole list.
  db.sql("UPDATE institutions SET is_visible = NULL WHERE id = 'd'");
  EXPECT_FALSE(read_model::list_institutions(db.conn()));
}

TEST(SnapshotRowMapping, NullTimeStampsReadAsEmptyTexts) {
  ReadModelDb db;
  db.institution("i1", "Bank");
  db.category("c1", "i1", "Cash");
  db.sql("INSERT INTO assets (id, category_id, name, currency) VALUES ('a1', 'c1', 'W', 'CNY')");
  // The three NULLs do not read alike: both time stamps become "", while the note's key is left
  // out. "1.50" and "3.00" must keep their trailing zeros.
  db.sql(
      "INSERT INTO asset_snapshots (id, asset_id, snapshot_date, quantity, unit_price, amount, currency, "
      "exchange_rate, note, created_at, updated_at) VALUES ('s1', 'a1', '2024-01-01', '1.50', '2', '3.00', "
      "'CNY', "
      "'1', NULL, NULL, NULL)");
  auto rows = read_model::list_snapshots(db.conn(), "a1", std::nullopt);
  ASSERT_TRUE(rows);
  EXPECT_EQ(platform::json::to_text(*rows),
            R"([{"id":"s1","asset_id":"a1","snapshot_date":"2024-01-01","quantity":"1.50","unit_price":"2",)"
            R"("amount":"3.00","currency":"CNY","exchange_rate":"1","created_at":"","updated_at":""}])");
}

// The rows of one list share one store of texts: texts that fill several of its blocks, or one longer
// than a block, read back whole, and a row copied out keeps its texts after the list is gone.
TEST(SnapshotRowMapping, CopiedRowsKeepTheirTextsPastTheirList) {
  ReadModelDb db;
  db.institution("i1", "Bank");
  db.category("c1", "i1", "Cash");
  db.sql("INSERT INTO assets (id, category_id, name, currency) VALUES ('a1', 'c1', 'W', 'CNY')");
  // Twenty-eight days to a month keeps every date valid and rising with i: 27 gives 2024-01-28, 28
  // gives 2024-02-01 and 59 gives 2024-03-04. The checks at the end rely on list position i being
  // valuation i.
  const auto date = [](std::size_t i) { return fmt::format("2024-{:02}-{:02}", 1 + i / 28, 1 + i % 28); };
  std::vector<std::string> notes;
  for (std::size_t i = 0; i < 60; ++i) {
    // Lengths run from 150 to 563 characters, with a single note of 20000 at i = 30. Neighbouring
    // notes use different letters, so a text taken from the wrong row is noticed. Letters alone
    // need no quoting in the SQL below.
    notes.push_back(std::string(i == 30 ? 20000 : 150 + i * 7, static_cast<char>('a' + i % 26)));
    db.sql(fmt::format(
        "INSERT INTO asset_snapshots (id, asset_id, snapshot_date, quantity, unit_price, amount, currency, "
        "exchange_rate, note) VALUES ('s{:02}', 'a1', '{}', '1', '2', '2', 'CNY', '1', '{}')",
        i, date(i), notes.back()));
  }
  // Declared outside the block below so that the copies outlive the list they were taken from.
  std::vector<model::SnapshotRow> kept;
  {
    auto rows = read_model::list_snapshots(db.conn(), "a1", std::nullopt);
    ASSERT_TRUE(rows);
    kept.assign(rows->begin(), rows->end());
  }
  // Reading again once the first list is gone gives its memory a chance to be reused, so a copy
  // still pointing into it would be likely to show wrong text.
  ASSERT_TRUE(read_model::list_snapshots(db.conn(), "a1", std::nullopt));
  ASSERT_EQ(kept.size(), notes.size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(kept[i].id, fmt::format("s{:02}", i));
    EXPECT_EQ(kept[i].snapshot_date, date(i));
    EXPECT_EQ(kept[i].note, notes[i]) << i;
  }
}

}  // namespace
}  // namespace zantel_lib::read_model
