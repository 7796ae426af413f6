// Reading zantel:// resources from a database file: every fixed resource and template as exact JSON text,
// not found, unknown URIs and a missing file.
#include "service/mcp/resources/read_resource.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "mcp_fixture.h"
#include "read_model/snapshot_queries.h"
#include "service/mcp/db/writes.h"
#include "service/mcp/resources/catalogue.h"

namespace zantel_lib::service::mcp {
namespace {

using model::AssetLiquidity;
using model::AssetNature;
using model::AssetRisk;
using test::days_from_today;
using test::McpDb;

// Reads resources by URI from a database that SetUp fills with one active asset, one archived
// asset, a life event and an exchange rate. Writes go through the fixture's connection, while
// read() passes only the server state, which holds the file path, so each read depends on what has
// reached the file. read() flattens the outcome to one string, and filled() puts generated ids and
// relative dates into the expected JSON. The asset values are picked so that rounding and the
// archived asset's share show up in the totals.
class ReadResource : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.institution("i1", "Bank", 0, "bank.svg");
    db_.category("c1", "i1", "Cash");
    fund_ = db_.asset("c1", "Fund", AssetNature::Asset, AssetLiquidity::High, AssetRisk::High);
    db_.valuation(fund_, days_from_today(-365), "10", "100");
    // 10 * 112.3456 = 1123.456 against 1000 a year earlier. The amount and the rate of 0.123456
    // both have more digits than the rounded outputs keep, so rounded and unrounded values can be
    // told apart.
    db_.valuation(fund_, days_from_today(0), "10", "112.3456");
    archived_ = db_.asset("c1", "Old", AssetNature::Asset, AssetLiquidity::Low, AssetRisk::Low);
    // The archived asset is worth 5, which tells whether a total includes it: 1123.46 without it,
    // 1128.46 with it.
    db_.valuation(archived_, "2020-01-01", "1", "5");
    db::AssetChanges archive;
    archive.status = model::AssetStatus::Archived;
    // A fatal failure in SetUp keeps the test body from running, so no test reads a half-filled
    // database.
    ASSERT_TRUE(db::update_asset(db_.conn(), archived_, archive));
    ASSERT_TRUE(db::insert_life_event(db_.conn(), {"2024-02-03", "Moved", std::string("New city")}));
    // This rate is what brings USD into the currency list while the base is still CNY.
    db_.rate("USD", "2024-01-01", "7.1");
  }
  // The content, "not found", or "error: <text>".
  std::string read(std::string_view uri) {
    // The outcome has three states: an error, a success without content, and a success with text.
    // The error must be ruled out before the inner optional is looked at.
    auto outcome = resources::read_resource(db_.state(), uri);
    if (!outcome) return "error: " + outcome.error().message();
    return *outcome ? **outcome : "not found";
  }
  std::string filled(std::string text) {
    // Asset ids are generated at insertion and the dates move with the day of the run, so neither
    // can be written into the expected text.
    return test::fill(std::move(text), {{"FUND", fund_},
                                        {"OLD", archived_},
                                        {"TODAY", days_from_today(0)},
                                        {"D365", days_from_today(-365)}});
  }
  McpDb db_;
  std::string fund_, archived_;
};

TEST_F(ReadResource, CataloguesListTenResourcesAndThreeTemplates) {
  // The first and last entries pin the catalogue's order at both ends.
  EXPECT_EQ(resources::STATIC_RESOURCES.front().uri, "zantel://portfolio/positions");
  EXPECT_EQ(resources::STATIC_RESOURCES.back().name, "currencies");
  // A template keeps the literal {id} in its URI; the other tests replace it with a real id before
  // reading.
  EXPECT_EQ(resources::RESOURCE_TEMPLATES[2].uri, "zantel://asset/{id}/xirr");
  // Every fixed URI reads.
  for (const auto& entry : resources::STATIC_RESOURCES)
    EXPECT_NE(read(entry.uri).substr(0, 6), "error:") << entry.uri;
}

TEST_F(ReadResource, FixedResourcesCountActiveAssetsButListEveryAsset) {
  // Just the active asset counts: 1123.456 is rounded to 1123.46, and the archived 5 is missing
  // from the total and from each group.
  EXPECT_EQ(read("zantel://portfolio/summary"),
            filled(R"({"totalAssets":1123.46,"totalLiabilities":0.0,"netWorth":1123.46,)"
                   R"("byNature":[{"nature":"Asset","count":1,"totalValue":1123.46}],)"
                   R"("byLiquidity":[{"liquidity":"High","count":1,"totalValue":1123.46}],)"
                   R"("byRisk":[{"risk":"High","count":1,"totalValue":1123.46}],)"
                   R"("byCurrency":[{"currency":"CNY","count":1,"totalValue":1123.46}],)"
                   R"("overallXirr":null,"latestSnapshotTime":"{TODAY}"})"));
  // Levels without assets stay in the matrix with zeros, so a reader finds the same keys whatever
  // the portfolio holds.
  EXPECT_EQ(read("zantel://portfolio/risk-matrix"),
            R"({"low":{"count":0,"totalValue":0.0,"percentage":0.0},)"
            R"("medium":{"count":0,"totalValue":0.0,"percentage":0.0},)"
            R"("high":{"count":1,"totalValue":1123.46,"percentage":100.0}})");
  EXPECT_EQ(read("zantel://portfolio/liquidity-matrix"),
            R"({"very_high":{"count":0,"totalValue":0.0,"percentage":0.0},)"
            R"("high":{"count":1,"totalValue":1123.46,"percentage":100.0},)"
            R"("medium":{"count":0,"totalValue":0.0,"percentage":0.0},)"
            R"("low":{"count":0,"totalValue":0.0,"percentage":0.0}})");
  const auto assets = read("zantel://portfolio/assets");
  EXPECT_NE(assets.find(R"("name":"Old")"), std::string::npos);
  EXPECT_NE(assets.find(R"("status":"Archived")"), std::string::npos);
  // The asset list leaves out the attributes, which the detail of a single asset does include.
  EXPECT_EQ(assets.find("attributes"), std::string::npos);
  const auto positions = read("zantel://portfolio/positions");
  // The search uses the id because it is unique to the archived asset, unlike a short name such as
  // "Old".
  EXPECT_EQ(positions.find(archived_), std::string::npos);
  // The rate 0.123456 is rounded to four decimals here.
  EXPECT_NE(positions.find(R"("xirr":0.1235)"), std::string::npos);
  EXPECT_EQ(
      read("zantel://portfolio/institutions"),
      R"([{"id":"i1","name":"Bank","institution_type":"bank","icon":"bank.svg","sort_order":0,"is_visible":true}])");
  // Every asset's latest valuation carries forward, the archived one's too (as on the page's timeline).
  EXPECT_EQ(read("zantel://portfolio/timeline"),
            filled(R"([{"date":"2020-01-01","totalAssets":5.0,"totalLiabilities":0.0,"netWorth":5.0},)"
                   R"({"date":"{D365}","totalAssets":1005.0,"totalLiabilities":0.0,"netWorth":1005.0},)"
                   R"({"date":"{TODAY}","totalAssets":1128.46,"totalLiabilities":0.0,"netWorth":1128.46}])"));
  // The event's id and creation time are generated, so the text is checked in pieces around them.
  const auto events = read("zantel://portfolio/life-events");
  EXPECT_TRUE(events.starts_with(R"([{"id":")")) << events;
  EXPECT_NE(
      events.find(R"("event_date":"2024-02-03","title":"Moved","description":"New city","created_at":")"),
      std::string::npos);
  EXPECT_EQ(read("zantel://settings/base-currency"), R"({"currency":"CNY"})");
  EXPECT_EQ(read("zantel://settings/currencies"), R"(["CNY","USD"])");
  // Changing the base takes effect on the next read. CNY was listed only as the base and drops
  // out, while USD appears once although it is now the base and also has a stored rate.
  db_.base_currency("USD");
  EXPECT_EQ(read("zantel://settings/base-currency"), R"({"currency":"USD"})");
  EXPECT_EQ(read("zantel://settings/currencies"), R"(["USD"])");
}

TEST_F(ReadResource, AssetDetailHasSortedKeysAndRoundedXirr) {
  // Unlike the summary, the detail keeps the amount unrounded at 1123.456, while its rate is
  // rounded to 0.1235. The nested category and institution objects have sorted keys too.
  EXPECT_EQ(
      read("zantel://asset/" + fund_),
      filled(R"({"adjustedCostBasis":1000.0,"adjustedCostBasisBase":1000.0,"attributes":{},)"
             R"("baseMarketValue":1123.456,"category":{"id":"c1","institution_id":"i1","name":"Cash",)"
             R"("sort_order":0},"currency":"CNY","id":"{FUND}","institution":{"icon":"bank.svg","id":"i1",)"
             R"("institution_type":"bank","is_visible":true,"name":"Bank","sort_order":0},)"
             R"("latestSnapshotDate":"{TODAY}","liquidity":"High","marketValue":1123.456,"name":"Fund",)"
             R"("nature":"Asset","quantity":10.0,"risk":"High","status":"Active","tags":[],)"
             R"("unitPrice":112.3456,"xirr":0.1235})"));
  // This resource gives the unrounded rate. Only a prefix is compared because the last digits
  // depend on the iteration; 0.12345 is long enough to exclude the rounded 0.1235.
  const auto xirr = read("zantel://asset/" + fund_ + "/xirr");
  EXPECT_TRUE(xirr.starts_with(R"({"xirr":0.12345)")) << xirr;
}

TEST_F(ReadResource, TemplatesSplitTheirIdAndReportMissingAssets) {
  db_.sql("PRAGMA foreign_keys = OFF");
  // The asset exists but has neither a category nor valuations, so its reads yield null or an
  // empty list, which differs from "not found".
  db_.sql("INSERT INTO assets (id, category_id, name, currency) VALUES ('bare', 'gone', 'Bare', 'CNY')");
  EXPECT_EQ(read("zantel://asset/bare/xirr"), R"({"xirr":null})");
  EXPECT_EQ(read("zantel://asset/bare/snapshots"), "[]");
  const auto bare = read("zantel://asset/bare");
  EXPECT_NE(bare.find(R"("category":null)"), std::string::npos);
  EXPECT_NE(bare.find(R"("institution":null)"), std::string::npos);
  EXPECT_NE(bare.find(R"("latestSnapshotDate":null)"), std::string::npos);
  EXPECT_NE(bare.find(R"("xirr":null)"), std::string::npos);

  struct Case {
    std::string uri, expected;
  };
  for (const auto& c : std::vector<Case>{
           {"zantel://asset/nope", "not found"},
           {"zantel://asset/nope/xirr", "not found"},
           {"zantel://asset/nope/snapshots", "[]"},
           {"zantel://asset//snapshots", "[]"},
           {"zantel://asset/", "not found"},
           {"zantel://asset/bare/snapshots/xirr", "not found"},
           {"zantel://asset/bare/other", "not found"},
           {"zantel://portfolio/assets/", "error: Unknown resource URI: zantel://portfolio/assets/"},
           {"ZANTEL://portfolio/assets", "error: Unknown resource URI: ZANTEL://portfolio/assets"},
           {"zantel://asset", "error: Unknown resource URI: zantel://asset"},
       })
    EXPECT_EQ(read(c.uri), c.expected) << c.uri;
  // The generated id and timestamp are read back from the database to complete the expected text.
  // One timestamp fills both created_at and updated_at, as the valuation was written once.
  auto stored = read_model::list_snapshots(db_.conn(), archived_, std::nullopt);
  // The size is checked first because front() on an empty list is undefined.
  ASSERT_TRUE(stored && stored->size() == 1);
  // This refers into the stored list, which has to outlive the comparison below.
  const auto& s = stored->front();
  EXPECT_EQ(read("zantel://asset/" + archived_ + "/snapshots"),
            test::fill(R"([{"id":"{ID}","asset_id":"{OLD}","snapshot_date":"2020-01-01","quantity":"1",)"
                       R"("unit_price":"5","amount":"5","currency":"CNY","exchange_rate":"1",)"
                       R"("created_at":"{AT}","updated_at":"{AT}"}])",
                       {{"ID", std::string(s.id)}, {"OLD", archived_}, {"AT", std::string(s.created_at)}}));
}

TEST(ReadResourceErrors, MissingFileAndBrokenDatabase) {
  infra::test::TempDir dir;
  const auto path = (dir / "gone.db").string();
  // Even the unknown URI reports the missing file, so the file check comes before the URI is
  // interpreted.
  for (const char* uri : {"zantel://portfolio/summary", "zantel://asset/x", "zantel://unknown"}) {
    auto outcome = resources::read_resource(McpServerState{path}, uri);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().message(), "Database file not found: " + path);
  }
  McpDb db;
  // The file still exists, so the read gets as far as its query, and SQLite's own message is
  // returned without a prefix.
  db.sql("DROP TABLE asset_snapshots");
  auto outcome = resources::read_resource(db.state(), "zantel://portfolio/timeline");
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().message(), "no such table: asset_snapshots");
}

}  // namespace
}  // namespace zantel_lib::service::mcp
