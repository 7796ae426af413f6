// The MCP export document: its keys ascending at every level, every status exported, valuations grouped
// by asset in the order of the asset list.
#include "service/mcp/db/export.h"

#include <gtest/gtest.h>

#include "mcp_fixture.h"
#include "model/mcp_rows_json.h"
#include "platform/json/writer.h"
#include "read_model/snapshot_queries.h"

namespace zantel_lib::service::mcp {
namespace {

using model::AssetLiquidity;
using model::AssetNature;
using model::AssetRisk;
using test::McpDb;

// The document's text with its export time replaced by "{AT}", after checking its form.
std::string text_of(McpDb& db) {
  auto text = db::export_all_data(db.conn());
  // EXPECT is used because ASSERT only works in functions returning void; the early return then
  // keeps a failed result from being dereferenced.
  EXPECT_TRUE(text) << (text ? "" : text.error().message());
  if (!text) return "";
  // nlohmann::json holds object keys sorted, so writing the parsed value again gives ascending
  // keys whatever order the text had. The comparison below therefore fails on any other order or
  // on extra spaces.
  auto document = nlohmann::json::parse(*text);
  // The text is the value's own: keys ascending, nothing between the tokens.
  EXPECT_EQ(*text, platform::json::write_value(document));
  const auto at = document["exportedAt"].get<std::string>();
  EXPECT_TRUE(at.ends_with("+00:00")) << at;
  EXPECT_TRUE(platform::time::Timestamp::parse_rfc3339_strict(at)) << at;
  // The time differs on each run; a fixed placeholder lets callers compare the whole text.
  document["exportedAt"] = "{AT}";
  return platform::json::write_value(document);
}

TEST(ExportAllData, AFreshDatabaseExportsEmptyListsAndTheDefaultCurrency) {
  McpDb db;
  // The base currency is listed under currencies even though no exchange rate is stored.
  EXPECT_EQ(text_of(db),
            R"({"assets":[],"categories":[],"exchangeRates":[],"exportedAt":"{AT}","institutions":[],)"
            R"("lifeEvents":[],"settings":{"baseCurrency":"CNY","currencies":["CNY"]},"snapshots":[],)"
            R"("version":"1.0"})");
}

TEST(ExportAllData, GoldenDocumentOfAWrittenPortfolio) {
  McpDb db;
  db.base_currency("USD");
  // EUR is saved before CNY, yet exchangeRates comes out by code. The currencies list instead
  // starts with the base, USD, followed by CNY and EUR.
  db.rate("EUR", "2024-01-01", "7.8");
  db.rate("CNY", "2024-01-01", "1");
  db.institution("i1", "Bank");
  db.category("c1", "i1", "Cash");
  // Small is created first but is expected second in the document, so creation order does not
  // decide the list.
  const auto small = db.asset("c1", "Small", AssetNature::Asset, AssetLiquidity::High, AssetRisk::Low);
  const auto big = db.asset("c1", "Big", AssetNature::Liability, AssetLiquidity::Low, AssetRisk::High, "USD");
  // Entered newest first, while the export lists them by date: S2 before S1. In the asset entry
  // "latest" is the newest valuation, 100 on 2024-02-01, and "last" the one before it, 90 on
  // 2024-01-01.
  const auto s1 = db.valuation(small, "2024-02-01", "1", "100");
  const auto s2 = db.valuation(small, "2024-01-01", "1", "90");
  // The valuations are expected in CNY at rate 1 even for Big, whose own currency is USD, so its
  // market value and base value are both 200.
  const auto b1 = db.valuation(big, "2024-01-01", "1", "150");
  const auto b2 = db.valuation(big, "2024-03-01", "1", "200");
  // Archiving Big checks that an archived asset and its valuations stay in the export. Only the
  // status is set, and the other fields are expected as created.
  db::AssetChanges archive;
  archive.status = model::AssetStatus::Archived;
  ASSERT_TRUE(db::update_asset(db.conn(), big, archive));
  // The absent third field leaves no key at all in the exported event, not a null.
  auto event = db::insert_life_event(db.conn(), {"2024-02-03", "Moved", std::nullopt});
  ASSERT_TRUE(event);

  // The generated ids and time stamps, read back to fill the golden text.
  std::map<std::string, std::string> values{{"SMALL", small}, {"BIG", big}, {"S1", s1},       {"S2", s2},
                                            {"B1", b1},       {"B2", b2},   {"EVENT", *event}};
  // Adds an entry such as SMALL_AT beside SMALL, so that each id placeholder has a matching time
  // placeholder.
  for (const auto& [name, id] : {std::pair{"SMALL", small}, std::pair{"BIG", big}})
    values[std::string(name) + "_AT"] =
        infra::test::scalar(db.conn(), "SELECT created_at FROM assets WHERE id = '" + id + "'");
  for (const auto& [name, id] :
       {std::pair{"S1", s1}, std::pair{"S2", s2}, std::pair{"B1", b1}, std::pair{"B2", b2}})
    values[std::string(name) + "_AT"] =
        infra::test::scalar(db.conn(), "SELECT created_at FROM asset_snapshots WHERE id = '" + id + "'");
  // There is a single event, so the query needs no condition. One stamp fills both created_at and
  // updated_at, as nothing edits the event afterwards.
  values["EVENT_AT"] = infra::test::scalar(db.conn(), "SELECT created_at FROM life_events");

  // One valuation of quantity 1, its id and time stamp named by `id`'s placeholders.
  auto snapshot = [](std::string id, std::string asset, std::string date, std::string price) {
    // The first of two fills. For id B1 it turns {ID} into {B1} and {ID_AT} into {B1_AT}, which
    // the final fill replaces with the real values. With quantity 1 the amount equals the unit
    // price, so {P} serves both.
    return test::fill(
        R"({"amount":"{P}","asset_id":"{A}","created_at":"{ID_AT}","currency":"CNY",)"
        R"("exchange_rate":"1","id":"{ID}","quantity":"1","snapshot_date":"{D}","unit_price":"{P}",)"
        R"("updated_at":"{ID_AT}"})",
        {{"P", price}, {"A", asset}, {"D", date}, {"ID_AT", "{" + id + "_AT}"}, {"ID", "{" + id + "}"}});
  };
  // Asset figures are JSON numbers here, while valuations and rates keep their decimals as
  // strings.
  const std::string expected =
      R"({"assets":[)"
      R"({"adjusted_cost_basis":150.0,"adjusted_cost_basis_base":150.0,"category_id":"c1","created_at":"{BIG_AT}",)"
      R"("currency":"USD","current_base_market_value":200.0,"current_market_value":200.0,"current_quantity":1.0,)"
      R"("current_unit_price":200.0,"id":"{BIG}","last_snapshot_time":"2024-01-01","last_snapshot_value":150.0,)"
      R"("latest_snapshot_time":"2024-03-01","liquidity":"Low","name":"Big","nature":"Liability","risk":"High",)"
      R"("status":"Archived","tags":[]},)"
      R"({"adjusted_cost_basis":90.0,"adjusted_cost_basis_base":90.0,"category_id":"c1","created_at":"{SMALL_AT}",)"
      R"("currency":"CNY","current_base_market_value":100.0,"current_market_value":100.0,"current_quantity":1.0,)"
      R"("current_unit_price":100.0,"id":"{SMALL}","last_snapshot_time":"2024-01-01","last_snapshot_value":90.0,)"
      R"("latest_snapshot_time":"2024-02-01","liquidity":"High","name":"Small","nature":"Asset","risk":"Low",)"
      R"("status":"Active","tags":[]}],)"
      R"("categories":[{"id":"c1","institution_id":"i1","name":"Cash","sort_order":0}],)"
      R"("exchangeRates":[{"currency_code":"CNY","date":"2024-01-01","rate":"1"},)"
      R"({"currency_code":"EUR","date":"2024-01-01","rate":"7.8"}],"exportedAt":"{AT}",)"
      R"("institutions":[{"id":"i1","institution_type":"bank","is_visible":true,"name":"Bank","sort_order":0}],)"
      R"("lifeEvents":[{"created_at":"{EVENT_AT}","event_date":"2024-02-03","id":"{EVENT}","title":"Moved",)"
      R"("updated_at":"{EVENT_AT}"}],)"
      R"("settings":{"baseCurrency":"USD","currencies":["USD","CNY","EUR"]},"snapshots":[)" +
      snapshot("B1", "{BIG}", "2024-01-01", "150") + "," + snapshot("B2", "{BIG}", "2024-03-01", "200") +
      "," + snapshot("S2", "{SMALL}", "2024-01-01", "90") + "," +
      snapshot("S1", "{SMALL}", "2024-02-01", "100") + R"(],"version":"1.0"})";
  // Confirms that the first fill left its placeholders standing; otherwise the second would have
  // no time stamp to put in.
  ASSERT_NE(expected.find("{B1_AT}"), std::string::npos);
  // {AT} has no entry in values, so it survives the fill and meets the same placeholder written by
  // text_of.
  EXPECT_EQ(text_of(db), test::fill(expected, values));
}

// Valuations are written from their stored texts where those read as the records read them, and as the
// records otherwise: the same document as each asset's history listed and written record by record.
TEST(ExportAllData, ValuationsAreTheRecordsOfEachAssetsHistory) {
  McpDb db;
  db.institution("i1", "Bank");
  db.category("c1", "i1", "Cash");
  const auto a = db.asset("c1", "A", AssetNature::Asset, AssetLiquidity::High, AssetRisk::Low);
  const auto b = db.asset("c1", "B", AssetNature::Asset, AssetLiquidity::High, AssetRisk::Low);
  // Both assets have a valuation on 2024-01-01, so an edit on that date reaches both, while
  // 2024-01-02 belongs to the first and 2024-01-03 to the second.
  for (const auto& [asset, date] : {std::pair{a, "2024-01-01"}, std::pair{a, "2024-01-02"},
                                    std::pair{b, "2024-01-01"}, std::pair{b, "2024-01-03"}})
    db.valuation(asset, date, "1", "100");
  // Queries anew on each call, so it reflects the edit just made. Going through a and then b gives
  // the grouping that the export must show.
  const auto listed = [&] {
    auto out = nlohmann::json::array();
    for (const auto& asset : {a, b}) {
      auto rows = read_model::list_snapshots(db.conn(), asset, std::nullopt);
      EXPECT_TRUE(rows);
      for (const auto& row : *rows) out.push_back(platform::json::to_value(row));
    }
    return out;
  };
  // The edits build on one another: no note, a note whose quote and line break need JSON escapes
  // beside a non-ASCII letter, then missing time stamps, the last together with a plain note.
  for (const char* edit :
       {"UPDATE asset_snapshots SET note = NULL",
        "UPDATE asset_snapshots SET note = 'caf\u00e9 \"x\"\n' WHERE snapshot_date = '2024-01-02'",
        "UPDATE asset_snapshots SET created_at = NULL WHERE snapshot_date = '2024-01-01'",
        "UPDATE asset_snapshots SET updated_at = NULL, note = 'n' WHERE snapshot_date = '2024-01-03'"}) {
    SCOPED_TRACE(edit);
    db.sql(edit);
    auto text = db::export_all_data(db.conn());
    ASSERT_TRUE(text) << text.error().message();
    // Parsed values are compared, so this checks the content and not the spelling of the text.
    EXPECT_EQ(nlohmann::json::parse(*text)["snapshots"], listed());
  }
  // A column that is no text fails as the history's listing fails.
  db.sql("UPDATE asset_snapshots SET quantity = x'31' WHERE snapshot_date = '2024-01-03'");
  // x'31' is a blob holding the byte for "1". SQLite does not turn a blob into text on storing, so
  // the column keeps a type that the export refuses although its byte looks like a number.
  auto text = db::export_all_data(db.conn());
  ASSERT_FALSE(text);
  // Only b has a row on 2024-01-03, so listing b alone meets the same bad value and must report
  // the same message.
  EXPECT_EQ(text.error().message(), read_model::list_snapshots(db.conn(), b, std::nullopt).error().message());
}

TEST(ExportAllData, TheFirstFailingQueryEndsTheExport) {
  McpDb db;
  // The other tables stay intact, so the failure can only come from the query on life events.
  db.sql("DROP TABLE life_events");
  auto document = db::export_all_data(db.conn());
  ASSERT_FALSE(document);
  // SQLite's own message reaches the caller unchanged, and no partial document is returned.
  EXPECT_EQ(document.error().message(), "no such table: life_events");
}

}  // namespace
}  // namespace zantel_lib::service::mcp
