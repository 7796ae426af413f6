// The tool bodies through the protocol entry, on the data layer's fixture database: answers as
// golden text, the tool-level failures the client reads, the protocol errors, the write gate, and one
// change announcement per successful write.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/decimal/float_text.h"
#include "platform/mcp/message.h"
#include "platform/time/clock.h"
#include "service/mcp/handler/mcp_handler.h"
#include "service/mcp/mcp_fixture.h"

namespace zantel_lib::service::mcp::handler {
namespace {

using model::AssetLiquidity;
using model::AssetNature;
using model::AssetRisk;
using nlohmann::json;

// Spelled out in full because the gate test compares the whole message the client reads, so a
// change of wording in the handler shows up there.
constexpr std::string_view kGate =
    "Write operations are disabled. Enable \"Allow write operations\" in zantel settings and restart the MCP "
    "service.";

// What a tools/call came back with: the one text item and its flag, or the protocol error.
struct Outcome {
  // Holds the answer's JSON for a success, the failure body for a tool-level failure, or the bare
  // message for a protocol error.
  std::string text;
  // Stays false for a protocol error too, which is recognised by its code alone.
  bool is_error = false;
  int code = 0;  // 0 for a tool result

  // Compares all three fields, so the right message delivered in the wrong way, say as a tool
  // failure instead of a protocol error, still fails.
  friend bool operator==(const Outcome&, const Outcome&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    // GoogleTest prints both sides through this, giving for example "error -32602 Invalid nature:
    // asset" or "failure" followed by the JSON body.
    return out << (o.code ? "error " + std::to_string(o.code) + " " : (o.is_error ? "failure " : "ok "))
               << o.text;
  }
};

Outcome ok(std::string text) {
  return {std::move(text), false, 0};
}
// A failed tool is still an answered request, hence code 0. The body is compared as text, so its
// form matters: failure("Asset not found: missing") expects {"error":true,"message":"Asset not
// found: missing"}, with sorted keys and no spaces.
Outcome failure(std::string message) {
  return {json{{"error", true}, {"message", message}}.dump(), true, 0};
}
// Expects a JSON-RPC error object in place of a result. The codes used below are the standard
// ones: -32602 for invalid params and -32603 for an internal error.
Outcome refusal(int code, std::string message) {
  return {std::move(message), false, code};
}

// GoogleTest builds a new fixture for each test, so every test starts from these rows and a zero
// count. Handlers made within one test share the database and the counter.
class ToolsTest : public ::testing::Test {
 protected:
  // The fund holds 10 units worth 10 × 100 = 1000 in 2024 and 10 × 110 = 1100 in 2025. The loan
  // gets no valuation, which the sort order and the XIRR failure below depend on.
  ToolsTest() {
    db_.institution("i1", "Harbour Bank");
    db_.category("c1", "i1", "Savings");
    fund_ = db_.asset("c1", "Index fund", AssetNature::Asset, AssetLiquidity::High, AssetRisk::Medium);
    db_.valuation(fund_, "2024-01-01", "10", "100");
    db_.valuation(fund_, "2025-01-01", "10", "110");
    loan_ = db_.asset("c1", "Car loan", AssetNature::Liability, AssetLiquidity::Low, AssetRisk::Low);
  }

  // Each handler gets its own state object, so one test can hold a reader and a writer on the same
  // database. The callback captures `this`, so a handler must not outlive the fixture.
  McpHandler handler(bool allow_write) {
    auto state = std::make_shared<McpServerState>(db_.state());
    state->allow_write = allow_write;
    state->notify_change = [this] { ++announced_; };
    return McpHandler(state);
  }

  // Sends the call as JSON text through the protocol entry, so parsing, dispatch and the wrapping
  // of the answer are exercised along with the tool body.
  Outcome call(const McpHandler& on, std::string_view tool, const json& arguments = json::object()) {
    const json request = {{"jsonrpc", "2.0"},
                          {"id", 1},
                          {"method", "tools/call"},
                          {"params", {{"name", tool}, {"arguments", arguments}}}};
    const auto response = platform::mcp::handle_message(on, request.dump(), {}).response;
    const json answer = json::parse(response.value_or("{}"));
    // The error must be looked for first, because a response that has one carries no result to
    // read.
    if (answer.contains("error")) return refusal(answer["error"]["code"], answer["error"]["message"]);
    return {answer["result"]["content"][0]["text"], answer["result"]["isError"], 0};
  }

  test::McpDb db_;
  std::string fund_;
  std::string loan_;
  // Counts the change announcements of all handlers made by handler(); tests compare it after each
  // step to see which calls announced.
  int announced_ = 0;
};

TEST_F(ToolsTest, LookupsAnswerTheStoredRowsOrTheFailureToRead) {
  // Write access is off, which shows that these lookups do not need it.
  const McpHandler reader = handler(false);
  const std::string institutions =
      R"([{"id":"i1","name":"Harbour Bank","institution_type":"bank","sort_order":0,"is_visible":true}])";
  struct Case {
    std::string tool;
    json arguments;
    Outcome expected;
  };
  // Equal currencies answer a rate of 1 for the date asked, while a pair without data is a
  // tool-level failure. A keyword of nothing but white space, the ideographic space included,
  // counts as empty, but one that matches nothing gives an empty list. Filter words must match
  // exactly in case and spacing, and the refusal repeats them as sent, so " Low" leaves two spaces
  // in the message.
  const Case cases[] = {
      {"list_institutions", json::object(), ok(institutions)},
      {"list_categories", {{"institutionId", "nobody"}}, ok("[]")},
      {"list_categories", json::object(),
       ok(R"([{"id":"c1","institution_id":"i1","name":"Savings","sort_order":0}])")},
      {"get_exchange_rate",
       {{"fromCurrency", "USD"}, {"toCurrency", "USD"}, {"date", "2024-05-01"}},
       ok(R"({"date":"2024-05-01","rate":"1","source":"zantel Database"})")},
      {"get_exchange_rate",
       {{"fromCurrency", "XAU"}, {"toCurrency", "JPY"}, {"date", "2024-05-01"}},
       failure("No exchange rate data found for XAU to JPY")},
      {"search_assets", {{"keyword", " \t\u3000"}}, failure("Keyword must not be empty")},
      {"search_assets", {{"keyword", "zzz"}}, ok("[]")},
      {"get_life_events", json::object(), ok("[]")},
      // checked in the order status, nature, liquidity, risk: only the first refused text counts
      {"list_assets",
       {{"status", "archived"}, {"nature", "asset"}},
       refusal(-32602, "Invalid status: archived")},
      {"list_assets",
       {{"status", "Archived"}, {"nature", "asset"}},
       refusal(-32602, "Invalid nature: asset")},
      {"list_assets", {{"liquidity", "very_high"}}, refusal(-32602, "Invalid liquidity: very_high")},
      {"list_assets", {{"risk", " Low"}}, refusal(-32602, "Invalid risk:  Low")},
      {"list_assets", {{"status", "Hidden"}}, ok("[]")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(call(reader, c.tool, c.arguments), c.expected) << c.tool << c.arguments;

  const json assets = json::parse(call(reader, "list_assets").text);
  ASSERT_EQ(assets.size(), 2u);
  EXPECT_EQ(assets[0]["name"], "Index fund");  // highest market value first
  EXPECT_EQ(assets[0]["liquidity"], "High");
  // A limit of 1 gives the 2024 snapshot and not the 2025 one, so the limit keeps the earliest
  // dates. The history in get_latest_positions works the other way and keeps the newest.
  const json snapshots =
      json::parse(call(reader, "get_asset_snapshots", {{"assetId", fund_}, {"limit", 1}}).text);
  ASSERT_EQ(snapshots.size(), 1u);
  EXPECT_EQ(snapshots[0]["snapshot_date"], "2024-01-01");
}

TEST_F(ToolsTest, ListAssetsListsActiveAssetsUnlessAskedForAnotherStatus) {
  // The column stores the status in lower case, while the tool takes "Archived" and refuses
  // "archived".
  db_.sql("UPDATE assets SET status = 'archived' WHERE id = ?1", {loan_});
  const McpHandler reader = handler(false);
  auto names = [&](const json& arguments) {
    std::vector<std::string> out;
    for (const auto& row : json::parse(call(reader, "list_assets", arguments).text))
      out.push_back(row["name"]);
    return out;
  };
  EXPECT_EQ(names(json::object()), std::vector<std::string>{"Index fund"});
  EXPECT_EQ(names({{"status", "Archived"}}), std::vector<std::string>{"Car loan"});
  // Several filters narrow the list together.
  EXPECT_EQ(names({{"status", "Active"}, {"liquidity", "High"}}), std::vector<std::string>{"Index fund"});
}

TEST_F(ToolsTest, ASaleThroughTheToolBooksItsGainAndArchivesTheEmptiedAsset) {
  // The unit price has to be sent even though the quantity left is 0: it is the sale price, and
  // amount 0 alone would not tell what the 10 units brought in.
  const McpHandler writer = handler(true);
  // 10 bought at 100 (2024), valued at 110 (2025), all 10 sold at 120: gain 1200 − 1000, out 1200.
  const Outcome sold = call(writer, "upsert_snapshot",
                            {{"assetId", fund_},
                             {"snapshotDate", "2025-06-01"},
                             {"amount", 0},
                             {"currency", "CNY"},
                             {"exchangeRate", "1"},
                             {"quantity", "0"},
                             {"unitPrice", "120"}});
  ASSERT_EQ(sold.code, 0) << sold;
  EXPECT_EQ(announced_, 1);
  // Each row comes back as one string with its columns joined by "|", here gain, total withdrawn
  // and status.
  EXPECT_EQ(
      infra::test::rows(
          db_.conn(), "SELECT realized_pnl, cumulative_withdrawn, status FROM assets WHERE id = ?1", {fund_}),
      std::vector<std::string>{"200|1200|archived"});
  EXPECT_EQ(json::parse(call(writer, "list_assets").text).size(), 1u);  // the loan alone is active
}

TEST_F(ToolsTest, AnalysisAnswersAndTheirFailures) {
  const McpHandler reader = handler(false);
  // Too few snapshots is a successful answer with a null rate and a message, unlike an unknown
  // asset, which is a failure. The x delimiter is needed because the text has a closing bracket
  // right before a quote.
  EXPECT_EQ(
      call(reader, "get_asset_xirr", {{"assetId", loan_}}),
      ok(R"x({"message":"Insufficient data: at least 2 snapshots are required to calculate XIRR (currently 0)","xirr":null})x"));
  EXPECT_EQ(call(reader, "get_asset_xirr", {{"assetId", "missing"}}), failure("Asset not found: missing"));
  EXPECT_EQ(call(reader, "get_asset_detail", {{"assetId", "missing"}}), failure("Asset not found: missing"));
  // A filter word that is not recognised is a protocol error here as well, not a tool failure.
  EXPECT_EQ(call(reader, "get_wealth_timeline", {{"risk", "low"}}), refusal(-32602, "Invalid risk: low"));
  EXPECT_EQ(call(reader, "get_latest_positions", {{"nature", "asset"}}),
            refusal(-32602, "Invalid nature: asset"));

  const std::string detail = call(reader, "get_asset_detail", {{"assetId", fund_}}).text;
  // Looks at the raw text, because the parsed object sorts its keys and would hide the order in
  // which they were sent.
  EXPECT_TRUE(detail.starts_with(R"({"adjustedCostBasis":)")) << detail;
  const json parsed = json::parse(detail);
  EXPECT_EQ(parsed["latestSnapshotDate"], "2025-01-01");
  EXPECT_EQ(parsed["category"]["name"], "Savings");
  EXPECT_EQ(parsed["institution"]["name"], "Harbour Bank");
  EXPECT_EQ(parsed["attributes"], json::object());
  // In the parsed object these two checks find the smallest and the largest key, so no member may
  // sort before adjustedCostBasis or after xirr.
  EXPECT_EQ(parsed.begin().key(), "adjustedCostBasis");
  EXPECT_EQ((--parsed.end()).key(), "xirr");

  const json xirr = json::parse(call(reader, "get_asset_xirr", {{"assetId", fund_}}).text);
  ASSERT_TRUE(xirr["xirr"].is_number()) << xirr;
  const double rate = xirr["xirr"];
  // Rounding again must change nothing: 0.0997 becomes 997 and then 0.0997 again, while 0.09971
  // would also come back as 0.0997 and fail.
  EXPECT_EQ(rate, std::round(rate * 10000) / 10000);  // rounded to 4 decimals
  EXPECT_TRUE(xirr["message"].get<std::string>().starts_with("Annualized internal rate of return (XIRR): "));

  const json positions =
      json::parse(call(reader, "get_latest_positions", {{"includeHistory", true}, {"historyCount", 0}}).text);
  ASSERT_EQ(positions.size(), 2u);
  EXPECT_EQ(positions[0]["snapshotHistory"].size(), 1u);                         // a count below 1 keeps one
  EXPECT_EQ(positions[0]["snapshotHistory"][0]["snapshot_date"], "2025-01-01");  // the newest
  // Without includeHistory the key is left out, not sent as an empty list.
  EXPECT_EQ(json::parse(call(reader, "get_latest_positions").text)[0].count("snapshotHistory"), 0u);
  EXPECT_TRUE(json::parse(call(reader, "get_portfolio_summary").text).is_object());
  EXPECT_TRUE(json::parse(call(reader, "get_risk_matrix").text).is_object());
  EXPECT_TRUE(json::parse(call(reader, "get_liquidity_matrix").text).is_object());
}

// Shows the order of the checks by making several fail at once: first the write gate, then the
// database file, and only then the arguments.
TEST_F(ToolsTest, TheGateComesFirstThenTheMissingFile) {
  // From here on, any call that gets as far as looking for the file reports it missing. The path
  // itself can still be read from the state for the expected message.
  std::filesystem::remove(db_.state().db_path);
  const McpHandler reader = handler(false);
  const McpHandler writer = handler(true);
  const std::string missing = "Database file not found: " + db_.state().db_path;
  // The asset "a" does not exist, yet no answer mentions it, since both handlers stop earlier.
  // export_data is in the list because the gate covers it although it changes no data.
  const std::pair<std::string, json> writes[] = {
      {"upsert_snapshot",
       {{"assetId", "a"},
        {"snapshotDate", "2024-01-01"},
        {"amount", 1},
        {"currency", "CNY"},
        {"exchangeRate", "1"},
        {"quantity", "1"},
        {"unitPrice", "1"}}},
      {"create_asset",
       {{"categoryId", "c1"},
        {"name", "n"},
        {"currency", "CNY"},
        {"nature", "Asset"},
        {"liquidity", "High"},
        {"risk", "Low"}}},
      {"update_asset", {{"assetId", "a"}}},
      {"add_life_event", {{"eventDate", "2024-01-01"}, {"title", "t"}}},
      {"export_data", json::object()},
  };
  for (const auto& [tool, arguments] : writes) {
    EXPECT_EQ(call(reader, tool, arguments), refusal(-32602, std::string(kGate))) << tool;
    EXPECT_EQ(call(writer, tool, arguments), refusal(-32603, missing)) << tool;
  }
  // "active" is not an accepted status, but the missing file is reported first. A read tool skips
  // the gate, so the reader gets this far.
  EXPECT_EQ(call(reader, "list_assets", {{"status", "active"}}), refusal(-32603, missing));
  EXPECT_EQ(announced_, 0);
}

TEST_F(ToolsTest, WritesAnswerTheirIdsAndAnnounceOnlyWhatSucceeded) {
  const McpHandler writer = handler(true);
  // The amount sent is deliberately not 10 × 100 = 1000, so the answer shows which of the two was
  // stored.
  const json valuation = {{"assetId", fund_},  {"snapshotDate", "2025-02-01"}, {"amount", 1500},
                          {"currency", "CNY"}, {"exchangeRate", "1"},          {"quantity", "10"},
                          {"unitPrice", "100"}};
  const Outcome first = call(writer, "upsert_snapshot", valuation);
  ASSERT_EQ(first.code, 0) << first;
  // The snapshot id is not known in advance, so it is read from the answer and put into the
  // expected text. The rest is compared literally, including the key order and 1000.0 written as a
  // float.
  const json answer = json::parse(first.text);
  // The amount answered is the one stored: quantity × unit price, whatever was sent.
  EXPECT_EQ(first.text, R"({"amount":1000.0,"assetId":")" + fund_ +
                            R"(","snapshotDate":"2025-02-01","snapshotId":")" +
                            answer["snapshotId"].get<std::string>() + "\"}");
  // A second call for the same asset and date answers the same id, so it updates the snapshot
  // instead of adding one. It still counts as a successful write, which brings the announcements
  // to 2.
  EXPECT_EQ(json::parse(call(writer, "upsert_snapshot", valuation).text)["snapshotId"], answer["snapshotId"]);
  EXPECT_EQ(announced_, 2);

  struct Case {
    std::string tool;
    json arguments;
    Outcome expected;
  };
  // Two rows carry two faults each, to show which is found first. The unknown category wins over
  // the bad nature "asset", and the unknown asset wins over the bad status "hidden". With an
  // existing category or asset, the bad word is what gets refused.
  const Case refused[] = {
      {"create_asset",
       {{"categoryId", "nowhere"},
        {"name", "n"},
        {"currency", "CNY"},
        {"nature", "asset"},
        {"liquidity", "High"},
        {"risk", "Low"}},
       failure("Category not found: nowhere")},
      {"create_asset",
       {{"categoryId", "c1"},
        {"name", "n"},
        {"currency", "CNY"},
        {"nature", "Asset"},
        {"liquidity", "high"},
        {"risk", "Low"}},
       refusal(-32602, "Invalid liquidity: high")},
      {"update_asset", {{"assetId", "nobody"}, {"status", "hidden"}}, failure("Asset not found: nobody")},
      {"update_asset", {{"assetId", fund_}, {"status", "hidden"}}, refusal(-32602, "Invalid status: hidden")},
  };
  for (const Case& c : refused) EXPECT_EQ(call(writer, c.tool, c.arguments), c.expected) << c.tool;
  EXPECT_EQ(announced_, 2);
  const Outcome broken = call(writer, "upsert_snapshot",
                              {{"assetId", "nobody"},
                               {"snapshotDate", "2025-02-01"},
                               {"amount", 1},
                               {"currency", "CNY"},
                               {"exchangeRate", "1"},
                               {"quantity", "1"},
                               {"unitPrice", "1"}});
  // An unknown asset is a protocol error for upsert_snapshot, whereas update_asset reports it as a
  // tool failure.
  EXPECT_EQ(broken.code, -32603);
  EXPECT_EQ(announced_, 2);

  // With no field to change the call is still answered as a success at the protocol level; only
  // the body says false.
  EXPECT_EQ(call(writer, "update_asset", {{"assetId", fund_}}), ok(R"({"success":false})"));
  EXPECT_EQ(announced_, 3);  // announced even when nothing was given
  const json created = json::parse(call(writer, "create_asset",
                                        {{"categoryId", "c1"},
                                         {"name", "Gold"},
                                         {"currency", "CNY"},
                                         {"nature", "Asset"},
                                         {"liquidity", "VeryHigh"},
                                         {"risk", "High"},
                                         {"initialMarketValue", 500}})
                                       .text);
  EXPECT_EQ(created.size(), 1u);
  EXPECT_EQ(
      json::parse(call(writer, "add_life_event", {{"eventDate", "2025-03-01"}, {"title", "Moved"}}).text)
          .size(),
      1u);
  // The new asset and the life event add one each to the 3 before them.
  EXPECT_EQ(announced_, 5);
  const json exported = json::parse(call(writer, "export_data").text);
  EXPECT_EQ(exported["version"], "1.0");
  // The fund, the loan and the newly created Gold.
  EXPECT_EQ(exported["assets"].size(), 3u);
  EXPECT_EQ(announced_, 5);  // the export writes nothing
}

// A new asset's first valuation is in the base currency: 1 in it, else the stored rate into it, else
// today's rate from the rate service; without any rate nothing is written. It is dated the user's today.
TEST_F(ToolsTest, ANewAssetsFirstValuationTakesTheRateIntoTheBase) {
  // Stored rates are into CNY, the base currency at this point: one EUR is 7.8 CNY.
  db_.rate("EUR", "2025-01-01", "7.8");
  db_.rate("CHF", "2025-01-01", "8");
  std::vector<std::string> fetched;
  // Built by hand because handler() offers no way to set live_rate. No change callback is set
  // here, so announced_ plays no part in this test.
  auto state = std::make_shared<McpServerState>(db_.state());
  state->allow_write = true;
  // Stands in for the rate service and records every pair asked for, including those it fails. It
  // knows USD alone, so any other currency that reaches it ends in an error.
  state->live_rate = [&](const std::string& from, const std::string& to) -> platform::Result<std::string> {
    fetched.push_back(from + "->" + to);
    if (from == "USD") return std::string("7.1");
    return platform::fail("Failed to fetch live exchange rate");
  };
  const McpHandler writer(state);
  // Every asset gets 10 units at 100 and no market value, so the amount stored is 10 × 100 = 1000
  // in its own currency; the exchange rate does not enter into it.
  auto create = [&](const std::string& name, const std::string& currency) {
    return call(writer, "create_asset",
                {{"categoryId", "c1"},
                 {"name", name},
                 {"currency", currency},
                 {"nature", "Asset"},
                 {"liquidity", "High"},
                 {"risk", "Low"},
                 {"initialQuantity", 10},
                 {"initialUnitPrice", 100}});
  };
  auto first_valuation = [&](const Outcome& created) {
    const std::string id = json::parse(created.text).value("assetId", "");
    return infra::test::rows(
        db_.conn(), "SELECT amount, exchange_rate, snapshot_date FROM asset_snapshots WHERE asset_id = ?1",
        {id});
  };
  const std::string today = platform::time::today_local().to_string();
  EXPECT_EQ(first_valuation(create("Bund", "EUR")), std::vector<std::string>{"1000|7.8|" + today});
  EXPECT_EQ(first_valuation(create("Yuan", "CNY")), std::vector<std::string>{"1000|1|" + today});
  EXPECT_EQ(first_valuation(create("Dollars", "USD")), std::vector<std::string>{"1000|7.1|" + today});
  // One entry means that EUR was served from its stored rate and CNY, being the base, needed none.
  EXPECT_EQ(fetched, std::vector<std::string>{"USD->CNY"});

  // In a EUR portfolio: CHF across the two stored rates, EUR itself at 1.
  db_.base_currency("EUR");
  // Both stored rates are into CNY, so dividing them gives EUR per CHF: 8 / 7.8 is about 1.0256.
  // The expected digits come from plain_float_text, so that they match the stored text exactly.
  // The writer was made before the base changed, so the base has to be read at each call.
  EXPECT_EQ(first_valuation(create("Francs", "CHF")),
            std::vector<std::string>{"1000|" + platform::plain_float_text(8 / 7.8) + "|" + today});
  EXPECT_EQ(first_valuation(create("Euros", "EUR")), std::vector<std::string>{"1000|1|" + today});
  const json summary = json::parse(call(writer, "get_portfolio_summary").text);
  EXPECT_EQ(summary["baseCurrency"], "EUR");

  const Outcome refused = create("Pounds", "GBP");
  EXPECT_TRUE(refused.is_error) << refused;
  EXPECT_NE(refused.text.find("No exchange rate from GBP to EUR is stored and today's could not be fetched"),
            std::string::npos)
      << refused;
  // The asset itself must be absent too, not just its valuation, so a failed rate may not leave a
  // half-created asset behind.
  EXPECT_EQ(infra::test::rows(db_.conn(), "SELECT COUNT(*) FROM assets WHERE name = 'Pounds'"),
            std::vector<std::string>{"0"});
}

// Every figure an AI client reads names its currency: one key, the rest of each answer as it was.
TEST_F(ToolsTest, EveryAnswerWithFiguresNamesTheBaseCurrency) {
  // Changed from the CNY default, so an answer that named a fixed currency would fail.
  db_.base_currency("USD");
  const McpHandler reader = handler(false);
  for (const char* tool : {"get_portfolio_summary", "get_risk_matrix", "get_liquidity_matrix"}) {
    const std::string text = call(reader, tool).text;
    // Compared with the raw text to see that the key comes first as sent.
    EXPECT_TRUE(text.starts_with(R"({"baseCurrency":"USD",)")) << tool << " " << text;
  }
  // Covers both forms of the answer, without and with the snapshot history.
  for (const json& arguments : {json::object(), json{{"includeHistory", true}}}) {
    for (const json& position : json::parse(call(reader, "get_latest_positions", arguments).text))
      EXPECT_EQ(position["baseCurrency"], "USD") << arguments;
  }
  const json timeline = json::parse(call(reader, "get_wealth_timeline", {{"granularity", "daily"}}).text);
  // The fund is valued on two dates a year apart, and the daily timeline has just those two
  // points, so the days between are not filled in.
  ASSERT_EQ(timeline.size(), 2u);
  for (const json& point : timeline) {
    // The exact count catches any other key that is added or lost along with baseCurrency; the
    // asset detail below is held to 22 in the same way.
    EXPECT_EQ(point.size(), 5u);
    EXPECT_EQ(point["baseCurrency"], "USD");
  }
  const json detail = json::parse(call(reader, "get_asset_detail", {{"assetId", fund_}}).text);
  EXPECT_EQ(detail.size(), 22u);
  EXPECT_EQ(detail["baseCurrency"], "USD");
}

}  // namespace
}  // namespace zantel_lib::service::mcp::handler
