/*
 * Sends whole JSON-RPC requests to an `McpHandler` backed by a test database and compares the
 * response texts, in full where possible. The tests cover the handshake, the listings of tools,
 * prompts and resources, the routing of calls, and the errors for bad input. Some delete the
 * database file first: an answer that does not mention the file then proves that the database was
 * not needed to give it. Since the comparison is by text, the order of keys and list entries
 * counts as much as their content.
 */
#include "service/mcp/handler/mcp_handler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/json/writer.h"
#include "platform/mcp/message.h"
#include "service/mcp/handler/args.h"
#include "service/mcp/handler/schemas.h"
#include "service/mcp/mcp_fixture.h"
#include "service/mcp/resources/read_resource.h"

namespace zantel_lib::service::mcp::handler {
namespace {

namespace rpc = platform::mcp;

// Holds one database and one handler for each test, and the helpers that build requests and
// expected responses. GoogleTest makes a new object for each test, so a deleted file or a changed
// setting does not reach the next one.
class McpHandlerTest : public ::testing::Test {
 protected:
  // `handler_` is built from `db_`, so `db_` has to be declared first; members are constructed in
  // the order of their declaration.
  McpHandlerTest() : handler_(std::make_shared<const McpServerState>(db_.state())) {}

  // The response to one request with id 1; `version` is the session's.
  std::string ask(std::string_view method, std::string_view params = "",
                  std::optional<std::string> version = std::nullopt) {
    // The method and the params are pasted in as they are, so `params` must already be valid JSON
    // text. Leaving it empty omits the key altogether, which is a different request from one with
    // an empty object.
    std::string text = R"({"jsonrpc":"2.0","id":1,"method":")" + std::string(method) + "\"";
    if (!params.empty()) text += R"(,"params":)" + std::string(params);
    return send(text + "}", std::move(version));
  }
  // Takes the request as raw text, for messages that `ask` cannot build, such as an array or
  // cut-off JSON.
  std::string send(std::string_view text, std::optional<std::string> version = std::nullopt) {
    return rpc::handle_message(handler_, text, {std::move(version), std::nullopt})
        .response.value_or("<none>");
  }
  // Expects the payload as finished JSON text and adds the envelope for id 1, the id that `ask`
  // sends.
  static std::string result(std::string_view json) {
    return R"({"jsonrpc":"2.0","id":1,"result":)" + std::string(json) + "}";
  }
  // The message goes through the JSON writer, so quotes in it are escaped as in the real response;
  // `"name" must be a string` can be given as it reads. It writes no `data`, so errors that carry
  // data are spelled out in the tests.
  static std::string error(int code, std::string_view message) {
    return R"({"jsonrpc":"2.0","id":1,"error":{"code":)" + std::to_string(code) + R"(,"message":)" +
           platform::json::write_value(nlohmann::json(std::string(message))) + "}}";
  }

  test::McpDb db_;
  McpHandler handler_;
};

// A protocol version that the server knows is echoed. One it does not know, here 2025-06-19, is
// not an error: the answer offers 2024-11-05 and leaves the decision to the client.
TEST_F(McpHandlerTest, InitializeAnswersTheServerInformation) {
  // Shared by both expectations, because the version is the one part of the answer that differs.
  const std::string info =
      R"("capabilities":{"prompts":{},"resources":{},"tools":{}},"serverInfo":{"name":"zantel-mcp",)"
      R"("version":"0.2.0"},"instructions":"zantel MCP service: a local-first AI analysis interface for personal )"
      R"(wealth data. Provides portfolio analysis, wealth timeline, and risk/liquidity distribution tools and )"
      R"(resources."})";
  EXPECT_EQ(ask("initialize", R"({"protocolVersion":"2025-06-18","capabilities":{}})"),
            result(R"({"protocolVersion":"2025-06-18",)" + info));
  EXPECT_EQ(ask("initialize", R"({"protocolVersion":"2025-06-19"})"),
            result(R"({"protocolVersion":"2024-11-05",)" + info));
  // Guards the length of the instructions in bytes, so a stray or lost character is noticed even
  // if both texts are edited together.
  EXPECT_EQ(handler_.get_info().instructions.size(), 180u);
}

// Pins the names, the descriptions, the order of the tools (alphabetical) and which argument
// struct belongs to which tool. The schemas come from `input_schema`, the same source the structs
// offer, so their content is not checked here; a tool wired to the wrong struct is, as long as the
// two schemas differ.
TEST_F(McpHandlerTest, ToolsListGolden) {
  // Descriptions are inserted without escaping, so one that contains a quote or a backslash would
  // need to be written here in its escaped form.
  auto tool = [](std::string_view name, std::string_view description, const nlohmann::json& schema) {
    return R"({"name":")" + std::string(name) + R"(","description":")" + std::string(description) +
           R"(","inputSchema":)" + platform::json::write_value(schema) + "}";
  };
  // The schema of a tool that takes no arguments: an object with an empty set of properties,
  // rather than no schema.
  const std::string none = R"({"properties":{},"type":"object"})";
  auto bare = [&](std::string_view name, std::string_view description) {
    return R"({"name":")" + std::string(name) + R"(","description":")" + std::string(description) +
           R"(","inputSchema":)" + none + "}";
  };
  // A new tool has to be added at its alphabetical place, with the commas between entries kept by
  // hand.
  const std::string expected =
      R"({"tools":[)" +
      tool("add_life_event",
           "Add a life event marker to the wealth timeline. Note: this operation modifies data and requires "
           "user "
           "confirmation.",
           *input_schema<AddLifeEventArgs>()) +
      "," +
      tool("create_asset",
           "Create a new asset record. Note: this operation modifies data and requires user confirmation.",
           *input_schema<CreateAssetArgs>()) +
      "," + bare("export_data", "Export all data as JSON (for backup purposes)") + "," +
      tool(
          "get_asset_detail",
          "Get detailed information about a single asset, including tags, extended attributes, adjusted cost "
          "basis, and average cost per share",
          *input_schema<AssetIdArgs>()) +
      "," +
      tool("get_asset_snapshots",
           "Get the snapshot history of an asset (date, quantity, unit price, market value, exchange rate, "
           "note)",
           *input_schema<GetAssetSnapshotsArgs>()) +
      "," +
      tool("get_asset_xirr",
           "Calculate the annualized internal rate of return (XIRR) of a specific asset, reflecting true "
           "investment efficiency. Requires at least 2 snapshots with buy/sell activity.",
           *input_schema<AssetIdArgs>()) +
      "," +
      tool("get_exchange_rate",
           "Query an exchange rate. Returns the latest rate when the date parameter is omitted.",
           *input_schema<GetExchangeRateArgs>()) +
      "," +
      tool(
          "get_latest_positions",
          "[Core portfolio analysis tool] Get the latest snapshot of every active asset with full investment "
          "analytics. This is the preferred tool for AI portfolio analysis - a single call returns a "
          "whole-portfolio picture. Supports sorting, filtering, and historical trends.",
          *input_schema<GetLatestPositionsArgs>()) +
      "," +
      tool("get_life_events", "Get life event markers on the wealth timeline",
           *input_schema<DateRangeArgs>()) +
      "," +
      bare("get_liquidity_matrix",
           "Get liquidity distribution data: asset distribution grouped by liquidity (very "
           "high/high/medium/low)") +
      "," +
      bare("get_portfolio_summary",
           "Get a global portfolio summary: total assets, total liabilities, net worth, and breakdowns by "
           "nature/liquidity/risk/currency") +
      "," +
      bare("get_risk_matrix",
           "Get risk penetration data: asset distribution grouped by risk level (low/medium/high)") +
      "," +
      tool("get_wealth_timeline",
           "Get net worth over time, with combined filtering by category, institution, nature, liquidity, "
           "risk, "
           "and currency",
           *input_schema<GetWealthTimelineArgs>()) +
      "," +
      tool("list_assets",
           "List assets with multi-dimensional filtering (by category, status, nature, liquidity, risk, "
           "currency)",
           *input_schema<ListAssetsArgs>()) +
      "," +
      tool("list_categories", "List asset categories under an institution (level-2 accounts)",
           *input_schema<ListCategoriesArgs>()) +
      "," + bare("list_institutions", "List all financial institutions (level-1 accounts)") + "," +
      tool("search_assets", "Search assets by keyword (matches name or tags)",
           *input_schema<SearchAssetsArgs>()) +
      "," +
      tool("update_asset",
           "Update asset basic information (name, tags, extended attributes, status). Note: this operation "
           "modifies data and requires user confirmation.",
           *input_schema<UpdateAssetArgs>()) +
      "," +
      tool("upsert_snapshot",
           "Create or update an asset snapshot. Note: this operation modifies data and requires user "
           "confirmation.",
           *input_schema<UpsertSnapshotArgs>()) +
      "]}";
  EXPECT_EQ(ask("tools/list"), result(expected));
  // A cursor has no effect: the full list is returned in one piece, and the answer has no
  // `nextCursor`.
  EXPECT_EQ(ask("tools/list", R"({"cursor":"x"})"), result(expected));
}

// A prompt without arguments, such as `analyze_portfolio_health`, leaves out the `arguments` key
// instead of sending an empty list.
TEST_F(McpHandlerTest, PromptsListGolden) {
  // The raw strings use the delimiter `j` because the text itself contains a closing parenthesis
  // followed by a quote, which would end a plain raw string too early.
  EXPECT_EQ(
      ask("prompts/list"),
      result(
          R"j({"prompts":[{"name":"analyze_asset_performance","description":"Analyze the performance of a single )j"
          R"j(asset (P&L, XIRR, price trend, cost comparison)","arguments":[{"name":"assetId","description":"The )j"
          R"j(ID of the asset to analyze","required":true}]},{"name":"analyze_portfolio_health","description":)j"
          R"j("Analyze portfolio health (asset/liability ratio, liquidity coverage, risk exposure, currency )j"
          R"j(diversification, returns)"},{"name":"generate_investment_report","description":"Generate a )j"
          R"j(structured investment review report (Markdown format, covering net worth changes, performance )j"
          R"j(rankings, return attribution, allocation changes, etc.)","arguments":[{"name":"includeCharts",)j"
          R"j("description":"Whether to include chart descriptions (default true)","required":false},)j"
          R"j({"name":"period","description":"Reporting period: weekly, monthly, quarterly, yearly",)j"
          R"j("required":false}]},{"name":"rebalance_suggestion","description":"Provide asset rebalancing )j"
          R"j(suggestions (current vs target allocation comparison, deviation calculation, rebalancing )j"
          R"j(priorities)","arguments":[{"name":"targetAllocation","description":"Target allocation JSON )j"
          R"j((e.g., {\"stock\": 0.6, \"bond\": 0.4})","required":false}]}]})j"));
}

// Names are matched by exact case and spelling, and an unknown tool is reported as -32602 (invalid
// params). The arguments are read next, so a bad value is answered before any work on the data
// starts.
TEST_F(McpHandlerTest, ToolCallsAreRoutedByExactNameAndReadBeforeTheBodyRuns) {
  // Nothing a failed reading does opens the database: the answers hold with the file gone.
  std::filesystem::remove(db_.state().db_path);
  const std::string deserialize = "failed to deserialize parameters: ";
  struct Case {
    // A null `arguments` counts as none, so `list_assets` runs. A tool without an argument struct
    // ignores what it is sent, as the `get_portfolio_summary` row shows with `{"x":[1]}`.
    const char* params;
    std::string response;
  } cases[] = {
      {R"({"name":"List_institutions"})", error(-32602, "tool not found")},
      {R"({"name":"list-institutions"})", error(-32602, "tool not found")},
      {R"({"name":"get_asset_detail"})", error(-32602, deserialize + "missing field `assetId`")},
      {R"({"name":"get_asset_xirr","arguments":{"assetId":5}})",
       error(-32602, deserialize + "field `assetId`: invalid type: integer `5`, expected a string")},
      {R"({"name":"get_exchange_rate","arguments":{"toCurrency":7,"fromCurrency":5}})",
       error(-32602, deserialize + "field `fromCurrency`: invalid type: integer `5`, expected a string")},
      {R"({"name":"upsert_snapshot","arguments":{}})",
       error(-32602, deserialize + "missing field `assetId`")},
      {R"({"name":"create_asset","arguments":{"categoryId":"c"}})",
       error(-32602, deserialize + "missing field `name`")},
      // Arguments that read (or are not read at all) reach the body.
      // (the file is gone, so each body's first step answers)
      {R"({"name":"list_assets","arguments":null})",
       error(-32603, "Database file not found: " + db_.state().db_path)},
      {R"({"name":"list_assets","arguments":{"status":"active"}})",
       error(-32603, "Database file not found: " + db_.state().db_path)},
      {R"({"name":"get_portfolio_summary","arguments":{"x":[1]}})",
       error(-32603, "Database file not found: " + db_.state().db_path)},
  };
  // The params are printed because many rows share the same error code and would be hard to tell
  // apart.
  for (const auto& c : cases) EXPECT_EQ(ask("tools/call", c.params), c.response) << c.params;
}

// Covers the way from a prompt's name to its finished text, including the two error prefixes that
// prompts use for absent and for unreadable arguments.
TEST_F(McpHandlerTest, PromptsGetRoutesAndReadsArguments) {
  // Written out in full because this error carries `data` with the names that do exist, which the
  // `error` helper cannot express.
  EXPECT_EQ(
      send(R"({"jsonrpc":"2.0","id":1,"method":"prompts/get","params":{"name":"Rebalance_suggestion"}})"),
      R"({"jsonrpc":"2.0","id":1,"error":{"code":-32602,"message":"prompt 'Rebalance_suggestion' not found",)"
      R"("data":{"available_prompts":["analyze_asset_performance","analyze_portfolio_health",)"
      R"("generate_investment_report","rebalance_suggestion"]}}})");
  // The first two rows differ in whether `arguments` is sent at all, and so get different messages
  // for the same missing field.
  struct Case {
    const char* params;
    std::string response;
  } cases[] = {
      {R"({"name":"analyze_asset_performance"})",
       error(-32602, "Missing required parameters: missing field `assetId`")},
      {R"({"name":"analyze_asset_performance","arguments":{}})",
       error(-32602, "Failed to parse parameters: missing field `assetId`")},
      {R"({"name":"analyze_asset_performance","arguments":{"assetId":7}})",
       error(-32602,
             "Failed to parse parameters: field `assetId`: invalid type: integer `7`, expected a string")},
      {R"({"name":"generate_investment_report","arguments":{"includeCharts":true}})",
       error(-32602,
             "Failed to parse parameters: field `includeCharts`: invalid type: boolean `true`, expected a "
             "string")},
  };
  for (const auto& c : cases) EXPECT_EQ(ask("prompts/get", c.params), c.response) << c.params;

  // The id contains a quote to show where escaping happens. The prompt text takes the id as it is,
  // `a"b`, and the quote is escaped once, when the response is written as JSON.
  const std::string got =
      ask("prompts/get", R"({"name":"analyze_asset_performance","arguments":{"assetId":"a\"b"}})");
  const std::string head =
      R"({"jsonrpc":"2.0","id":1,"result":{"messages":[{"role":"user","content":{"type":"text","text":)"
      R"("Please analyze the investment performance of the asset with ID \"a\"b\".\n\n## Analysis Steps)";
  // The beginning and the end are enough here; the long text between them can change without
  // touching this test.
  EXPECT_EQ(got.substr(0, head.size()), head);
  // The closing brackets end the content, the message, the list, the result and the response in
  // turn, so nothing can follow the single message. The start checked above leaves no room for a
  // description before it.
  EXPECT_TRUE(got.ends_with(R"(date"}}]}})")) << "one message, no description";
  // No arguments object is needed when each field is optional; the text then says that no target
  // was given.
  EXPECT_NE(ask("prompts/get", R"({"name":"rebalance_suggestion"})").find("(No target allocation specified;"),
            std::string::npos);
  // Unexpected arguments are ignored by a prompt that takes none.
  EXPECT_NE(ask("prompts/get", R"({"name":"analyze_portfolio_health","arguments":{"x":"y"}})").find("health"),
            std::string::npos);
}

// The two listings are fixed texts, while the reads depend on the database.
TEST_F(McpHandlerTest, ResourcesAreListedAndRead) {
  // As with the tools, the cursor is ignored and the list comes back whole, in this order.
  EXPECT_EQ(
      ask("resources/list", R"({"cursor":"abc"})"),
      result(
          R"({"resources":[{"uri":"zantel://portfolio/positions","name":"positions","description":"Latest )"
          R"(holding snapshots of all assets - the top choice for AI portfolio analysis"},{"uri":)"
          R"("zantel://portfolio/summary","name":"summary","description":"Global portfolio overview"},{"uri":)"
          R"("zantel://portfolio/assets","name":"assets","description":"All active assets"},{"uri":)"
          R"("zantel://portfolio/institutions","name":"institutions","description":"All financial )"
          R"(institutions"},{"uri":"zantel://portfolio/risk-matrix","name":"risk-matrix","description":"Risk )"
          R"(penetration distribution"},{"uri":"zantel://portfolio/liquidity-matrix","name":"liquidity-matrix",)"
          R"("description":"Liquidity distribution"},{"uri":"zantel://portfolio/timeline","name":"timeline",)"
          R"("description":"Wealth timeline"},{"uri":"zantel://portfolio/life-events","name":"life-events",)"
          R"("description":"Life events"},{"uri":"zantel://settings/base-currency","name":"base-currency",)"
          R"("description":"Base currency setting"},{"uri":"zantel://settings/currencies","name":"currencies",)"
          R"("description":"All supported currencies"}]})"));
  // Addresses with an `{id}` are listed apart from the plain resources, since a client has to fill
  // them in before it can read them.
  EXPECT_EQ(
      ask("resources/templates/list"),
      result(
          R"({"resourceTemplates":[{"uriTemplate":"zantel://asset/{id}","name":"asset-detail",)"
          R"("description":"Details of a single asset"},{"uriTemplate":"zantel://asset/{id}/snapshots",)"
          R"("name":"asset-snapshots","description":"Snapshot history of an asset"},{"uriTemplate":)"
          R"("zantel://asset/{id}/xirr","name":"asset-xirr","description":"XIRR analysis of an asset"}]})"));

  // Changed after the handler was built, so the answer below also shows that the setting is read
  // at the time of the request.
  db_.base_currency("USD");
  // The content is JSON but is delivered as a string of type text/plain, which is why its quotes
  // appear escaped.
  EXPECT_EQ(ask("resources/read", R"({"uri":"zantel://settings/base-currency"})"),
            result(R"({"contents":[{"uri":"zantel://settings/base-currency","mimeType":"text/plain",)"
                   R"("text":"{\"currency\":\"USD\"}"}]})"));
  // Reads the resource without the handler to get the expected text. This test is about the
  // wrapping; the figures themselves are not judged here.
  auto summary = resources::read_resource(db_.state(), "zantel://portfolio/summary");
  // There are two layers to open, the outcome of the call and the content within it, and both must
  // be there before `**summary` is used.
  ASSERT_TRUE(summary && *summary);
  EXPECT_EQ(ask("resources/read", R"({"uri":"zantel://portfolio/summary"})"),
            result(R"({"contents":[{"uri":"zantel://portfolio/summary","mimeType":"text/plain","text":)" +
                   platform::json::write_value(nlohmann::json(**summary)) + "}]}"));
}

// Separates three kinds of failure: an asset that does not exist, an address that is not known at
// all, and a database that cannot be found.
TEST_F(McpHandlerTest, ResourceReadFailures) {
  const std::string missing = R"({"uri":"zantel://asset/no-such-id"})";
  // Begins with the comma after the id, so that it can be joined to the start of the response. The
  // `data` repeats the address that was asked for.
  const std::string not_found = R"(,"error":{"code":-32002,"message":"resource_not_found",)"
                                R"("data":{"uri":"zantel://asset/no-such-id"}}})";
  EXPECT_EQ(ask("resources/read", missing), R"({"jsonrpc":"2.0","id":1)" + not_found);
  EXPECT_EQ(ask("resources/read", R"({"uri":"zantel://asset/no-such-id/xirr"})"),
            R"({"jsonrpc":"2.0","id":1,"error":{"code":-32002,"message":"resource_not_found",)"
            R"("data":{"uri":"zantel://asset/no-such-id/xirr"}}})");
  // The code depends on the version of the session. With 2026-07-28 a missing resource is -32602
  // instead of -32002, while the message and the data stay the same.
  EXPECT_EQ(ask("resources/read", missing, "2026-07-28"),
            R"({"jsonrpc":"2.0","id":1,"error":{"code":-32602,"message":"resource_not_found",)"
            R"("data":{"uri":"zantel://asset/no-such-id"}}})");
  // The scheme is compared by exact case. An unknown address is an internal error, -32603, and not
  // a missing resource.
  EXPECT_EQ(ask("resources/read", R"({"uri":"ZANTEL://portfolio/summary"})"),
            error(-32603, "Unknown resource URI: ZANTEL://portfolio/summary"));

  // From here on the file is missing, so the order of the steps in a read becomes visible.
  std::filesystem::remove(db_.state().db_path);
  const std::string gone = "Database file not found: " + db_.state().db_path;
  EXPECT_EQ(ask("resources/read", R"({"uri":"zantel://portfolio/summary"})"), error(-32603, gone));
  // Even an unknown address gets the database error, which shows that the database is opened
  // before the address is looked at.
  EXPECT_EQ(ask("resources/read", R"({"uri":"zantel://nothing"})"), error(-32603, gone));
  // SQLite creates a missing file when it is opened with its default flags, so a failed read could
  // otherwise leave an empty database behind.
  EXPECT_FALSE(std::filesystem::exists(db_.state().db_path)) << "nothing was created";
  // Listing the templates needs no database. The cut at 50 characters falls inside the key
  // `resourceTemplates`, before the closing brace that `result` adds, so the two texts can be
  // compared without writing out the list.
  EXPECT_EQ(ask("resources/templates/list").substr(0, 50), result(R"({"resourceTemplates":[)").substr(0, 50));
}

// Covers answers given around the tools, prompts and resources: fixed replies, methods that are
// not offered, and requests that are malformed.
TEST_F(McpHandlerTest, RequestsThatNeverReachTheHandler) {
  struct Case {
    // Whole messages are given here, because two rows are not single well-formed objects: one
    // wraps the request in an array, the other lacks its last brace.
    std::string request;
    // A method that is not offered gives -32601 with the method name as the message. If the text
    // cannot be parsed, or is not a single object, the id in the answer is null. The cut-off
    // request is 39 characters long, which is the column given in its message.
    std::string response;
  } cases[] = {
      {R"({"jsonrpc":"2.0","id":1,"method":"ping"})", result("{}")},
      {R"({"jsonrpc":"2.0","id":1,"method":"completion/complete","params":{}})",
       result(R"({"completion":{"values":[]}})")},
      {R"({"jsonrpc":"2.0","id":1,"method":"logging/setLevel","params":{"level":"info"}})",
       error(-32601, "logging/setLevel")},
      {R"({"jsonrpc":"2.0","id":1,"method":"resources/subscribe","params":{"uri":"x"}})",
       error(-32601, "resources/subscribe")},
      {R"({"jsonrpc":"2.0","id":1,"method":"tasks/get"})", error(-32601, "tasks/get")},
      {R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"arguments":{}}})",
       error(-32602, R"(Invalid params: "name" must be a string)")},
      {R"({"jsonrpc":"2.0","id":1,"method":"resources/read","params":{}})",
       error(-32602, R"(Invalid params: "uri" must be a string)")},
      {R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])",
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid request: expected one JSON-RPC 2.0 object"}})"},
      {R"({"jsonrpc":"2.0","id":1,"method":"ping")",
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"EOF while parsing an object at line 1 column 39"}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(send(c.request), c.response) << c.request;
  // Called directly because `send` leaves the second value of the context empty. The same ping
  // succeeds in the table above, so the refusal comes from the version 2099-01-01 alone.
  const auto refused = rpc::handle_message(handler_, R"({"jsonrpc":"2.0","id":1,"method":"ping"})",
                                           {std::nullopt, "2099-01-01"});
  // Checks the id and the code -32022 but not the message, so its wording and any data after it
  // are free to change.
  EXPECT_TRUE(refused.response->starts_with(R"({"jsonrpc":"2.0","id":1,"error":{"code":-32022,)"))
      << *refused.response;
}

}  // namespace
}  // namespace zantel_lib::service::mcp::handler
