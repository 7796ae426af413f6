/*
 * Pins how the arguments object of a tool or prompt call is read into a typed struct, and the
 * exact text that comes back when the reading fails. The first tests parse a JSON text, pass it
 * through `deserialize_args` and compare either the error message or the fields of the struct. The
 * last test goes one step further, to `extract_args`, which takes the arguments out of a call and
 * turns a reading error into a protocol error with its own prefix. Messages are compared in full,
 * so a change of wording in the readers has to be made here too.
 */
#include "service/mcp/handler/args.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/json/generic.h"
#include "platform/json/record.h"
#include "service/mcp/handler/extract_args.h"

namespace zantel_lib::service::mcp::handler {
namespace {

namespace rpc = platform::mcp;

// The arguments object as the protocol core hands it over: parsed by our reader from request text.
nlohmann::json parsed(std::string_view text) {
  // Going through the project's own parser matters: number kinds, repeated keys and escapes reach
  // the readers as they would from a request, which a value built in C++ would not show.
  auto v = platform::json::from_text<nlohmann::json>(text);
  EXPECT_TRUE(v) << text;
  // A text that fails to parse gives a null value after the failure is recorded. An ASSERT cannot
  // be used here, because it returns without a value and this function must return one.
  return v ? *v : nlohmann::json();
}

// Folds success and failure into one string, so a table can hold both outcomes in one column. Each
// instance has the same signature whatever `T` is, which lets a row name its struct through a
// plain function pointer.
template <class T>
std::string read_error(std::string_view text) {
  auto read = deserialize_args<T>(parsed(text));
  return read ? "ok" : read.error().message();
}

// Integers are checked twice, by kind and by range. 9223372036854775808 is 2^63, one more than a
// signed 64-bit integer holds, so it is an invalid value and not an invalid type, while -2^63
// still fits. A number written with a fraction or an exponent is a floating point even when it is
// whole, so `3.0` and `1e3` are refused for an integer field.
TEST(McpArgs, ReaderMessagesByKind) {
  struct Case {
    std::string (*read)(std::string_view);
    // Several of these texts also lack required fields, such as `amount` without `assetId`. They
    // still work as type checks because a wrong value is reported before a missing field.
    const char* text;
    // Floating point numbers are quoted from the parsed value, not from the text sent: `3.00`
    // comes back as `3.0` and `1e3` as `1000.0`. The row with `amount` 1 and `quantity` 2 also
    // shows that an integer is accepted where an f64 is expected, since the reader passes `amount`
    // and complains about `quantity`.
    const char* outcome;
  } cases[] = {
      // text
      {read_error<AssetIdArgs>, R"({"assetId":42})",
       "field `assetId`: invalid type: integer `42`, expected a string"},
      {read_error<AssetIdArgs>, R"({"assetId":null})",
       "field `assetId`: invalid type: null, expected a string"},
      {read_error<AssetIdArgs>, R"({"assetId":"a\"\\\t\u0001"})", "ok"},
      {read_error<SearchAssetsArgs>, R"({"keyword":["x"]})",
       "field `keyword`: invalid type: sequence, expected a string"},
      {read_error<SearchAssetsArgs>, R"({"keyword":{}})",
       "field `keyword`: invalid type: map, expected a string"},
      {read_error<SearchAssetsArgs>, R"({"keyword":"  "})", "ok"},
      // boolean
      {read_error<GetLatestPositionsArgs>, R"({"includeHistory":1})",
       "field `includeHistory`: invalid type: integer `1`, expected a boolean"},
      {read_error<GetLatestPositionsArgs>, R"({"includeHistory":"true"})",
       R"(field `includeHistory`: invalid type: string "true", expected a boolean)"},
      // integer
      {read_error<GetLatestPositionsArgs>, R"({"historyCount":3.0})",
       "field `historyCount`: invalid type: floating point `3.0`, expected i64"},
      {read_error<GetLatestPositionsArgs>, R"({"historyCount":3.00})",
       "field `historyCount`: invalid type: floating point `3.0`, expected i64"},
      {read_error<GetLatestPositionsArgs>, R"({"historyCount":1e3})",
       "field `historyCount`: invalid type: floating point `1000.0`, expected i64"},
      {read_error<GetAssetSnapshotsArgs>, R"({"assetId":"a","limit":9223372036854775808})",
       "field `limit`: invalid value: integer `9223372036854775808`, expected i64"},
      {read_error<GetAssetSnapshotsArgs>, R"({"assetId":"a","limit":-9223372036854775808})", "ok"},
      {read_error<GetAssetSnapshotsArgs>, R"({"assetId":"a","limit":"3"})",
       R"(field `limit`: invalid type: string "3", expected i64)"},
      // number
      {read_error<UpsertSnapshotArgs>, R"({"amount":"12"})",
       R"(field `amount`: invalid type: string "12", expected f64)"},
      {read_error<UpsertSnapshotArgs>, R"({"amount":1,"quantity":2})",
       "field `quantity`: invalid type: integer `2`, expected a string"},
      {read_error<CreateAssetArgs>, R"({"initialQuantity":"1"})",
       R"(field `initialQuantity`: invalid type: string "1", expected f64)"},
      // texts quoted as sent, whatever bytes their characters hold; only a C1 control is escaped
      {read_error<CreateAssetArgs>, R"({"initialQuantity":"€5"})",
       R"(field `initialQuantity`: invalid type: string "€5", expected f64)"},
      {read_error<CreateAssetArgs>, R"({"initialQuantity":"１２"})",
       R"(field `initialQuantity`: invalid type: string "１２", expected f64)"},
      {read_error<CreateAssetArgs>, R"({"initialQuantity":"a\u0085b"})",
       R"(field `initialQuantity`: invalid type: string "a\u{85}b", expected f64)"},
      // list of texts
      {read_error<CreateAssetArgs>, R"({"tags":"a,b"})",
       R"(field `tags`: invalid type: string "a,b", expected a sequence)"},
      {read_error<CreateAssetArgs>, R"({"tags":["a",5]})",
       "field `tags`: invalid type: integer `5`, expected a string"},
      {read_error<UpdateAssetArgs>, R"({"assetId":"a","tags":[null]})",
       "field `tags`: invalid type: null, expected a string"},
      // object
      {read_error<UpdateAssetArgs>, R"({"assetId":"a","attributes":"{}"})",
       R"(field `attributes`: invalid type: string "{}", expected a map)"},
      {read_error<UpdateAssetArgs>, R"({"assetId":"a","attributes":[]})",
       "field `attributes`: invalid type: sequence, expected a map"},
      // prompt texts
      {read_error<GenerateInvestmentReportPromptArgs>, R"({"includeCharts":true})",
       "field `includeCharts`: invalid type: boolean `true`, expected a string"},
      {read_error<RebalanceSuggestionPromptArgs>, R"({"targetAllocation":{"stock":1}})",
       "field `targetAllocation`: invalid type: map, expected a string"},
  };
  // `read` returns a `std::string`, so comparing it with the `const char*` outcome compares
  // characters and not addresses. The input is printed to tell which row failed.
  for (const auto& c : cases) EXPECT_EQ(c.read(c.text), c.outcome) << c.text;
}

// An object in `nlohmann::json` keeps its keys sorted, so the order in the request has no effect
// on which error comes first. With `toCurrency` 7 sent ahead of `fromCurrency` 5, the message is
// about `fromCurrency`. Keys are matched exactly; a key with other casing or underscores counts as
// unknown and is skipped with whatever value it holds, which is why `category_id` 5 reads as ok.
TEST(McpArgs, KeysAreReadInByteOrderAndWrongValuesComeBeforeMissingFields) {
  struct Case {
    std::string (*read)(std::string_view);
    const char* text;
    const char* outcome;
  } cases[] = {
      {read_error<GetAssetSnapshotsArgs>, R"({"limit":"x"})",
       R"(field `limit`: invalid type: string "x", expected i64)"},
      {read_error<GetExchangeRateArgs>, R"({"toCurrency":7,"fromCurrency":5})",
       "field `fromCurrency`: invalid type: integer `5`, expected a string"},
      {read_error<GetExchangeRateArgs>, R"({"toCurrency":"USD"})", "missing field `fromCurrency`"},
      {read_error<GetExchangeRateArgs>, R"({"fromCurrency":"USD"})", "missing field `toCurrency`"},
      {read_error<GetExchangeRateArgs>, R"({"fromCurrency":"USD","toCurrency":"CNY"})", "ok"},
      // amount before assetId in byte order, though assetId is declared first
      {read_error<UpsertSnapshotArgs>, R"({"assetId":1,"amount":"1"})",
       R"(field `amount`: invalid type: string "1", expected f64)"},
      {read_error<UpsertSnapshotArgs>,
       R"({"assetId":"a","amount":1,"currency":"C","exchangeRate":"1","quantity":"1"})",
       "missing field `snapshotDate`"},
      {read_error<AssetIdArgs>, R"({"asset_id":"a"})", "missing field `assetId`"},
      {read_error<AssetIdArgs>, R"({"AssetId":"a"})", "missing field `assetId`"},
      {read_error<AssetIdArgs>, R"({"assetId":"a","extra":[1,{"x":null}]})", "ok"},
      {read_error<ListAssetsArgs>, R"({"category_id":5})", "ok"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.read(c.text), c.outcome) << c.text;
}

// Shows which field is named first when several are missing. That order is not the byte order used
// for wrong values: `amount` sorts before `assetId`, yet an empty snapshot object reports
// `assetId`. Moving fields around in a struct's reader can therefore change these messages.
TEST(McpArgs, AnEmptyObjectReadsOnlyWhereNothingIsRequired) {
  struct Case {
    std::string (*read)(std::string_view);
    const char* outcome;
  } cases[] = {
      {read_error<ListCategoriesArgs>, "ok"},
      {read_error<ListAssetsArgs>, "ok"},
      {read_error<GetLatestPositionsArgs>, "ok"},
      {read_error<GetWealthTimelineArgs>, "ok"},
      {read_error<DateRangeArgs>, "ok"},
      {read_error<RebalanceSuggestionPromptArgs>, "ok"},
      {read_error<GenerateInvestmentReportPromptArgs>, "ok"},
      {read_error<AssetIdArgs>, "missing field `assetId`"},
      {read_error<GetAssetSnapshotsArgs>, "missing field `assetId`"},
      {read_error<AnalyzeAssetPerformancePromptArgs>, "missing field `assetId`"},
      {read_error<SearchAssetsArgs>, "missing field `keyword`"},
      {read_error<GetExchangeRateArgs>, "missing field `fromCurrency`"},
      {read_error<UpsertSnapshotArgs>, "missing field `assetId`"},
      {read_error<CreateAssetArgs>, "missing field `categoryId`"},
      {read_error<UpdateAssetArgs>, "missing field `assetId`"},
      {read_error<AddLifeEventArgs>, "missing field `eventDate`"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.read("{}"), c.outcome);
}

// Reading checks the type and nothing more. Negative counts, unknown sort names and odd number
// texts come through unchanged, so any limit on them has to be applied after this step.
TEST(McpArgs, ValuesArriveAsSentWithNullAsAbsent) {
  auto positions = deserialize_args<GetLatestPositionsArgs>(
      parsed(R"({"historyCount":-4,"sortBy":"x","sortBy":"name","nature":null,"currency":""})"));
  // ASSERT ends the test here, because the lines below look inside the result and must not run on
  // an error.
  ASSERT_TRUE(positions) << positions.error().message();
  EXPECT_EQ(positions->history_count, -4);
  EXPECT_EQ(positions->sort_by, "name") << "a repeated key keeps its last value";
  EXPECT_FALSE(positions->nature);
  EXPECT_EQ(positions->currency, "") << "the empty text is present";
  EXPECT_FALSE(positions->include_history);

  auto upsert = deserialize_args<UpsertSnapshotArgs>(parsed(
      R"({"assetId":"a","snapshotDate":"d","amount":9007199254740993,"currency":"C","exchangeRate":"1.50",)"
      R"("quantity":"0010","unitPrice":"2","note":null})"));
  ASSERT_TRUE(upsert) << upsert.error().message();
  // 9007199254740993 is 2^53 + 1, which a double cannot hold. It lies halfway between two doubles
  // and rounds to the even one, 9007199254740992.
  EXPECT_EQ(upsert->amount, 9007199254740992.0);
  // The rate and the quantity are read as text, so the trailing zero of `1.50` and the leading
  // zeros of `0010` survive.
  EXPECT_EQ(upsert->exchange_rate, "1.50");
  EXPECT_EQ(upsert->quantity, "0010");
  EXPECT_FALSE(upsert->note);

  auto create = deserialize_args<CreateAssetArgs>(parsed(
      R"({"categoryId":"c","name":"n","currency":"C","nature":"asset","liquidity":"x","risk":"y",)"
      R"("tags":["b","","b"],"attributes":{"z":{"y":1,"x":[true]},"a":null},"initialMarketValue":null})"));
  ASSERT_TRUE(create) << create.error().message();
  // Order, duplicates and the empty tag are kept; the reader does not tidy the list.
  EXPECT_EQ(create->tags, (std::vector<std::string>{"b", "", "b"}));
  ASSERT_TRUE(create->attributes);
  // Attributes come back with sorted keys at each level, so `z`, `a` turns into `a`, `z`. A null
  // inside the map stays a null, unlike a null field of the struct itself, which reads as absent.
  EXPECT_EQ(platform::json::to_text(*create->attributes), R"({"a":null,"z":{"x":[true],"y":1}})");
  EXPECT_FALSE(create->initial_market_value);

  auto update = deserialize_args<UpdateAssetArgs>(parsed(R"({"assetId":"a","tags":[]})"));
  ASSERT_TRUE(update);
  // An empty list must stay distinct from a missing one, so that a request can tell "no tags" from
  // "tags not mentioned".
  EXPECT_EQ(update->tags, std::vector<std::string>{}) << "an empty list is present";
}

// With no field to blame, the message has no `field` prefix and names the struct instead. Renaming
// an argument struct may thus alter text that clients see.
TEST(McpArgs, AWholeValueThatIsNotAnObjectNamesTheStruct) {
  EXPECT_EQ(read_error<AssetIdArgs>(R"(["a"])"), "invalid type: sequence, expected struct AssetIdArgs");
  EXPECT_EQ(read_error<GenerateInvestmentReportPromptArgs>("null"),
            "invalid type: null, expected struct GenerateInvestmentReportPromptArgs");
}

// Tools use one prefix for both absent and unreadable arguments. Prompts use two: "Missing
// required parameters" when the call has no arguments object, and "Failed to parse parameters"
// when there is one, even if it is empty.
TEST(McpArgs, ExtractionFormsAndTheirMessages) {
  const auto missing = parsed("{}");
  const auto wrong = parsed(R"({"assetId":7})");
  const auto good = parsed(R"({"assetId":"x"})");
  struct Case {
    // Points at the locals above, which outlive the loop. A null pointer stands for a call that
    // was sent with no arguments.
    const nlohmann::json* arguments;
    const char* tool;
    const char* prompt;
  } cases[] = {
      {nullptr, "failed to deserialize parameters: missing field `assetId`",
       "Missing required parameters: missing field `assetId`"},
      {&missing, "failed to deserialize parameters: missing field `assetId`",
       "Failed to parse parameters: missing field `assetId`"},
      {&wrong,
       "failed to deserialize parameters: field `assetId`: invalid type: integer `7`, expected a string",
       "Failed to parse parameters: field `assetId`: invalid type: integer `7`, expected a string"},
      {&good, "x", "x"},
  };
  for (const auto& c : cases) {
    // Both calls are built anew in each round because extraction clears the pointer in the call.
    // `c.arguments` itself is untouched, so the prompt call below can still use it.
    rpc::ToolCall tool{"get_asset_detail", c.arguments};
    auto t = extract_args<AssetIdArgs>(tool);
    EXPECT_EQ(tool.arguments, nullptr) << "taken out of the call";
    EXPECT_EQ(t ? t->asset_id : t.error().message, c.tool);
    if (!t) {
      // -32602 is the JSON-RPC code for invalid params.
      EXPECT_EQ(t.error().code, -32602);
      EXPECT_FALSE(t.error().data);
    }
    rpc::PromptCall prompt{"analyze_asset_performance", c.arguments};
    auto p = extract_args<AnalyzeAssetPerformancePromptArgs>(prompt);
    EXPECT_EQ(p ? p->asset_id : p.error().message, c.prompt);
    if (!p) {
      EXPECT_EQ(p.error().code, -32602);
    }
  }
  // A call with no arguments succeeds where the struct requires nothing, for prompts and tools
  // alike; the "missing" message depends on the struct and not on the null pointer alone.
  rpc::PromptCall none{"rebalance_suggestion", nullptr};
  auto rebalance = extract_args<RebalanceSuggestionPromptArgs>(none);
  ASSERT_TRUE(rebalance);
  EXPECT_FALSE(rebalance->target_allocation);
  rpc::ToolCall list{"list_assets", nullptr};
  EXPECT_TRUE(extract_args<ListAssetsArgs>(list));
}

}  // namespace
}  // namespace zantel_lib::service::mcp::handler
