/*
 * Pins the JSON schema documents built for the argument types in args.h, as the exact text a
 * client would receive. The first test writes out the root document of each listed type and
 * compares it with a golden string. The second follows one type from its root document to its
 * input schema, which loses the title and is shared between calls. The last feeds faulty roots to
 * input_schema_problem, then runs the real tool documents through the same check.
 */
#include "service/mcp/handler/schemas.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/json/writer.h"
#include "service/mcp/handler/args.h"

namespace zantel_lib::service::mcp::handler {
namespace {

// Takes no parameters, so every instantiation has the same function type whatever T is. That lets
// the table below hold them as plain pointers, one row per argument type, and build each document
// only when the loop calls it.
template <class T>
std::string root_text() {
  return platform::json::write_value(root_argument_schema<T>());
}

// A macro because neighbouring string literals are joined at compile time, which works with
// literals but not with a named constant. The text ends in a comma, so at least one member must
// follow it. The j delimiter is needed in the golden strings because descriptions such as
// "(default 100)" put a closing bracket right before a quote, which would end a plain raw string
// early.
#define SCHEMA R"j("$schema":"https://json-schema.org/draft/2020-12/schema",)j"

// The golden texts show the rules the schemas keep. Object members are sorted by name, but
// "required" is not: UpsertSnapshotArgs lists assetId, snapshotDate, amount there, while its
// properties start with amount. An optional field has "default":null, a type list ending in
// "null", and no place in "required"; a required one has a single type and no default. When every
// field is optional, as in ListCategoriesArgs, "required" is left out altogether.
TEST(McpSchemas, RootDocuments) {
  struct Case {
    std::string (*text)();
    // Compared with a std::string, so the characters are compared and not the pointers. Names,
    // descriptions, order and spacing all count.
    const char* golden;
  } cases[] = {
      {root_text<ListCategoriesArgs>,
       "{" SCHEMA
       R"j("properties":{"institutionId":{"default":null,"description":"Institution ID (optional; returns all )j"
       R"j(categories when omitted)","type":["string","null"]}},"title":"ListCategoriesArgs","type":"object"})j"},
      {root_text<ListAssetsArgs>,
       "{" SCHEMA
       R"j("properties":{"categoryId":{"default":null,"description":"Filter by category ID","type":["string","null"]},)j"
       R"j("currency":{"default":null,"description":"Filter by currency (e.g., CNY, HKD, USD)","type":["string","null"]},)j"
       R"j("liquidity":{"default":null,"description":"Filter by liquidity (VeryHigh / High / Medium / Low)",)j"
       R"j("type":["string","null"]},"nature":{"default":null,"description":"Filter by nature (Asset / Liability)",)j"
       R"j("type":["string","null"]},"risk":{"default":null,"description":"Filter by risk level (Low / Medium / )j"
       R"j(High)","type":["string","null"]},"status":{"default":null,"description":"Filter by status (Active / )j"
       R"j(Archived / Hidden; defaults to Active)","type":["string","null"]}},"title":"ListAssetsArgs","type":"object"})j"},
      {root_text<GetLatestPositionsArgs>,
       "{" SCHEMA
       R"j("properties":{"currency":{"default":null,"description":"Filter by currency (default all)",)j"
       R"j("type":["string","null"]},"historyCount":{"default":null,"description":"Number of historical snapshots )j"
       R"j(to return when includeHistory=true (default 2)","format":"int64","type":["integer","null"]},)j"
       R"j("includeHistory":{"default":null,"description":"Also return the latest N historical snapshots per asset )j"
       R"j(for trend analysis (default false)","type":["boolean","null"]},"nature":{"default":null,)j"
       R"j("description":"Filter by nature (Asset / Liability; default all)","type":["string","null"]},)j"
       R"j("sortBy":{"default":null,"description":"Sort field (name / marketValue / pnl / xirr / allocation; )j"
       R"j(default marketValue descending)","type":["string","null"]}},"title":"GetLatestPositionsArgs",)j"
       R"j("type":"object"})j"},
      {root_text<AssetIdArgs>,
       "{" SCHEMA R"j("properties":{"assetId":{"description":"Asset ID","type":"string"}},)j"
       R"j("required":["assetId"],"title":"AssetIdArgs","type":"object"})j"},
      {root_text<GetAssetSnapshotsArgs>,
       "{" SCHEMA
       R"j("properties":{"assetId":{"description":"Asset ID","type":"string"},"fromDate":{"default":null,)j"
       R"j("description":"Start date (YYYY-MM-DD)","type":["string","null"]},"limit":{"default":null,)j"
       R"j("description":"Maximum number of records to return (default 100)","format":"int64",)j"
       R"j("type":["integer","null"]},"toDate":{"default":null,"description":"End date (YYYY-MM-DD)",)j"
       R"j("type":["string","null"]}},"required":["assetId"],"title":"GetAssetSnapshotsArgs","type":"object"})j"},
      {root_text<GetWealthTimelineArgs>,
       "{" SCHEMA
       R"j("properties":{"categoryId":{"default":null,"description":"Filter by asset category (optional)",)j"
       R"j("type":["string","null"]},"currency":{"default":null,"description":"Filter by currency (optional, )j"
       R"j(e.g., CNY, HKD, USD)","type":["string","null"]},"fromDate":{"default":null,"description":"Start date )j"
       R"j((YYYY-MM-DD)","type":["string","null"]},"granularity":{"default":null,"description":"Data granularity )j"
       R"j((daily / weekly / monthly; default monthly)","type":["string","null"]},"institutionId":{"default":null,)j"
       R"j("description":"Filter by institution (optional)","type":["string","null"]},"liquidity":{"default":null,)j"
       R"j("description":"Filter by liquidity (optional)","type":["string","null"]},"nature":{"default":null,)j"
       R"j("description":"Filter by nature (optional: Asset / Liability)","type":["string","null"]},)j"
       R"j("risk":{"default":null,"description":"Filter by risk level (optional)","type":["string","null"]},)j"
       R"j("toDate":{"default":null,"description":"End date (YYYY-MM-DD)","type":["string","null"]}},)j"
       R"j("title":"GetWealthTimelineArgs","type":"object"})j"},
      {root_text<GetExchangeRateArgs>,
       "{" SCHEMA
       R"j("properties":{"date":{"default":null,"description":"Query date (YYYY-MM-DD); defaults to the latest )j"
       R"j(rate","type":["string","null"]},"fromCurrency":{"description":"Source currency (e.g., CNY, HKD, USD)",)j"
       R"j("type":"string"},"toCurrency":{"description":"Target currency (e.g., CNY, HKD, USD)","type":"string"}},)j"
       R"j("required":["fromCurrency","toCurrency"],"title":"GetExchangeRateArgs","type":"object"})j"},
      {root_text<DateRangeArgs>,
       "{" SCHEMA
       R"j("properties":{"fromDate":{"default":null,"description":"Start date (YYYY-MM-DD)","type":["string","null"]},)j"
       R"j("toDate":{"default":null,"description":"End date (YYYY-MM-DD)","type":["string","null"]}},)j"
       R"j("title":"DateRangeArgs","type":"object"})j"},
      {root_text<SearchAssetsArgs>,
       "{" SCHEMA R"j("properties":{"keyword":{"description":"Search keyword","type":"string"}},)j"
       R"j("required":["keyword"],"title":"SearchAssetsArgs","type":"object"})j"},
      {root_text<UpsertSnapshotArgs>,
       "{" SCHEMA
       R"j("properties":{"amount":{"description":"Total market value of the asset (in original currency)",)j"
       R"j("format":"double","type":"number"},"assetId":{"description":"Asset ID","type":"string"},)j"
       R"j("currency":{"description":"Currency (e.g., CNY, HKD)","type":"string"},"exchangeRate":{"description":)j"
       R"j("Exchange rate (relative to the base currency)","type":"string"},"note":{"default":null,"description":)j"
       R"j("Note (optional)","type":["string","null"]},"quantity":{"description":"Quantity / number of shares",)j"
       R"j("type":"string"},"snapshotDate":{"description":"Snapshot date (YYYY-MM-DD)","type":"string"},)j"
       R"j("unitPrice":{"description":"Unit price","type":"string"}},"required":["assetId","snapshotDate",)j"
       R"j("amount","currency","exchangeRate","quantity","unitPrice"],"title":"UpsertSnapshotArgs","type":"object"})j"},
      {root_text<CreateAssetArgs>,
       "{" SCHEMA
       R"j("properties":{"attributes":{"additionalProperties":true,"default":null,"description":"Extended )j"
       R"j(attributes (e.g., ticker_symbol, maturity_date, interest_rate)","type":["object","null"]},)j"
       R"j("categoryId":{"description":"ID of the owning category","type":"string"},"currency":{"description":)j"
       R"j("Currency (e.g., CNY, HKD, USD)","type":"string"},"initialMarketValue":{"default":null,"description":)j"
       R"j("Initial market value (defaults to quantity * unitPrice when omitted)","format":"double",)j"
       R"j("type":["number","null"]},"initialQuantity":{"default":null,"description":"Initial quantity (default )j"
       R"j(1)","format":"double","type":["number","null"]},"initialUnitPrice":{"default":null,"description":)j"
       R"j("Initial unit price (defaults to the initial market value)","format":"double","type":["number","null"]},)j"
       R"j("liquidity":{"description":"Liquidity (VeryHigh / High / Medium / Low)","type":"string"},)j"
       R"j("name":{"description":"Asset name","type":"string"},"nature":{"description":"Nature: Asset or )j"
       R"j(Liability","type":"string"},"risk":{"description":"Risk level (Low / Medium / High)","type":"string"},)j"
       R"j("tags":{"default":null,"description":"Custom tags","items":{"type":"string"},"type":["array","null"]}},)j"
       R"j("required":["categoryId","name","currency","nature","liquidity","risk"],"title":"CreateAssetArgs",)j"
       R"j("type":"object"})j"},
      {root_text<UpdateAssetArgs>,
       "{" SCHEMA R"j("properties":{"assetId":{"description":"Asset ID","type":"string"},"attributes":)j"
       R"j({"additionalProperties":true,"default":null,"description":"New extended attributes (optional)",)j"
       R"j("type":["object","null"]},"name":{"default":null,"description":"New name (optional)",)j"
       R"j("type":["string","null"]},"status":{"default":null,"description":"New status (optional: Active / )j"
       R"j(Archived / Hidden)","type":["string","null"]},"tags":{"default":null,"description":"New tag list )j"
       R"j((optional)","items":{"type":"string"},"type":["array","null"]}},"required":["assetId"],)j"
       R"j("title":"UpdateAssetArgs","type":"object"})j"},
      {root_text<AddLifeEventArgs>,
       "{" SCHEMA
       R"j("properties":{"description":{"default":null,"description":"Event description (optional)",)j"
       R"j("type":["string","null"]},"eventDate":{"description":"Event date (YYYY-MM-DD)","type":"string"},)j"
       R"j("title":{"description":"Event title","type":"string"}},"required":["eventDate","title"],)j"
       R"j("title":"AddLifeEventArgs","type":"object"})j"},
      {root_text<AnalyzeAssetPerformancePromptArgs>,
       "{" SCHEMA
       R"j("properties":{"assetId":{"description":"The ID of the asset to analyze","type":"string"}},)j"
       R"j("required":["assetId"],"title":"AnalyzeAssetPerformancePromptArgs","type":"object"})j"},
      {root_text<RebalanceSuggestionPromptArgs>,
       "{" SCHEMA
       R"j("properties":{"targetAllocation":{"default":null,"description":"Target allocation JSON (e.g., )j"
       R"j({\"stock\": 0.6, \"bond\": 0.4})","type":["string","null"]}},"title":"RebalanceSuggestionPromptArgs",)j"
       R"j("type":"object"})j"},
      {root_text<GenerateInvestmentReportPromptArgs>,
       "{" SCHEMA
       R"j("properties":{"includeCharts":{"default":null,"description":"Whether to include chart descriptions )j"
       R"j((default true)","type":["string","null"]},"period":{"default":null,"description":"Reporting period: )j"
       R"j(weekly, monthly, quarterly, yearly","type":["string","null"]}},)j"
       R"j("title":"GenerateInvestmentReportPromptArgs","type":"object"})j"},
  };
  // A changed description in args.h fails here, so the golden text has to be edited along with it.
  // The title in the printed text tells which type differed.
  for (const auto& c : cases) EXPECT_EQ(c.text(), c.golden);
}

// Uses AssetIdArgs for all three type-specific checks, so they look at the same pair of documents:
// the root one and the input schema made from it. The only difference expected between the two is
// the title.
TEST(McpSchemas, InputSchemasDropTheTitleAndAreSharedOncePerType) {
  EXPECT_EQ(platform::json::write_value(*input_schema<AssetIdArgs>()),
            "{" SCHEMA R"j("properties":{"assetId":{"description":"Asset ID","type":"string"}},)j"
            R"j("required":["assetId"],"type":"object"})j");
  // Compares the two handles and not the documents behind them, so a second call that built an
  // equal copy would fail.
  EXPECT_EQ(input_schema<AssetIdArgs>(), input_schema<AssetIdArgs>()) << "one object, shared";
  // Runs after the input schema has been made on purpose of order: were the title erased in place
  // instead of from a copy, it would be gone from the root document by now.
  EXPECT_TRUE(root_argument_schema<AssetIdArgs>().contains("title")) << "the root document keeps it";
  // Unlike the schemas made from a type, this one has no "$schema" member. The "properties" member
  // is still written although it holds nothing.
  EXPECT_EQ(platform::json::write_value(*empty_object_schema()), R"j({"properties":{},"type":"object"})j");
}

// Covers the three ways a root can be wrong, each with its own message: no type at all, a type
// that is another word, and a type that is not a single word. The list ["object","null"] is
// refused even though it includes "object", because only the plain string is accepted.
TEST(McpSchemas, TheInputSchemaCheckRefusesEveryRootTypeButObject) {
  using nlohmann::json;
  struct Case {
    // Double braces make an object here: nlohmann reads a list of pairs that each start with a
    // string as members, so the first row is {"properties":{}}.
    json root;
    const char* problem;
  } cases[] = {
      {json{{"properties", json::object()}},
       R"j(schema is missing the `type` member; MCP requires root type "object")j"},
      {json{{"type", "array"}}, R"j(MCP requires root type "object", found "array")j"},
      {json{{"type", json::array({"object", "null"})}},
       R"j(unexpected form of `type`: ["object","null"]; expected "object")j"},
  };
  // The check returns an empty value for a schema it accepts. Replacing that with "passes", which
  // no row expects, turns a wrongly accepted root into a readable mismatch instead of a read of an
  // empty optional.
  for (const auto& c : cases) EXPECT_EQ(input_schema_problem(c.root).value_or("passes"), c.problem);
  // Every tool record passes, so building the catalogue never reaches the refusal.
  for (const json* root :
       {&root_argument_schema<ListCategoriesArgs>(), &root_argument_schema<ListAssetsArgs>(),
        &root_argument_schema<GetLatestPositionsArgs>(), &root_argument_schema<AssetIdArgs>(),
        &root_argument_schema<GetAssetSnapshotsArgs>(), &root_argument_schema<GetWealthTimelineArgs>(),
        &root_argument_schema<GetExchangeRateArgs>(), &root_argument_schema<DateRangeArgs>(),
        &root_argument_schema<SearchAssetsArgs>(), &root_argument_schema<UpsertSnapshotArgs>(),
        &root_argument_schema<CreateAssetArgs>(), &root_argument_schema<UpdateAssetArgs>(),
        &root_argument_schema<AddLifeEventArgs>()}) {
    // The list holds the argument types of the tools; the three prompt argument types from the
    // golden table are not in it. Its entries are addresses, which works because
    // root_argument_schema returns a reference to a document that outlives the call. They carry no
    // names, so the dumped schema, with its title, is what identifies a failing one.
    EXPECT_FALSE(input_schema_problem(*root)) << root->dump();
  }
}

}  // namespace
}  // namespace zantel_lib::service::mcp::handler
