// The figures an AI client reads, worked by hand: every value is converted into the base currency
// before it is added (the valuation's own rate, else the stored rates crossed through the pivot, else
// 1), and the positions, the summary and both matrices add the same converted values.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/mcp/message.h"
#include "service/mcp/handler/mcp_handler.h"
#include "service/mcp/mcp_fixture.h"

namespace zantel_lib::service::mcp::handler {
namespace {

using model::AssetLiquidity;
using model::AssetNature;
using model::AssetRisk;
using nlohmann::json;

// One asset valued once: `quantity` × `price` in `currency`, at the valuation's own `rate`.
struct Holding {
  // Identifies the row in the answers, since the expected figures are looked up or compared by
  // name.
  std::string name;
  std::string currency;
  AssetNature nature;
  // Kept as decimal texts, as the fixture stores them. A `rate` of "0" is a marker: it makes the
  // valuation carry no usable rate, so the conversion has to fall back on the stored rates.
  std::string quantity, price, rate;
};

// One test database in short form: what to convert into, which rates are on record, and what is
// held.
struct Portfolio {
  std::string base;
  // Rates are against the pivot, CNY, which has no row of its own in these cases and counts as 1.
  // With USD at 7.2 and EUR at 7.8, one EUR is 7.8 / 7.2 USD.
  std::vector<std::pair<std::string, std::string>> stored_rates;  // code, rate
  std::vector<Holding> holdings;
};

// Fills a database from a `Portfolio` and then asks the server for figures through whole JSON-RPC
// messages, so the numbers are checked as a client receives them, after any rounding and
// formatting.
class Figures {
 public:
  explicit Figures(const Portfolio& portfolio) {
    // The order follows the references: the category names the institution, and each asset names
    // the category.
    db_.institution("i1", "Harbour Bank");
    db_.category("c1", "i1", "Savings");
    db_.base_currency(portfolio.base);
    for (const auto& [code, rate] : portfolio.stored_rates) db_.rate(code, "2024-06-01", rate);
    for (const auto& h : portfolio.holdings) {
      // Every holding gets the same liquidity and the same risk, so each matrix has one filled
      // group that must add up to the whole portfolio.
      const auto id = db_.asset("c1", h.name, h.nature, AssetLiquidity::High, AssetRisk::Low, h.currency);
      db_.valuation(id, "2024-06-01", h.quantity, h.price, h.rate == "0" ? "1" : h.rate);
      // A rate of 0 stands for a valuation that stored none worth using.
      if (h.rate == "0") db_.sql("UPDATE asset_snapshots SET exchange_rate = '0' WHERE asset_id = ?1", {id});
    }
  }

  // Runs a tool and unpacks its answer. The payload is JSON carried as a string inside the JSON
  // response, hence the second parse.
  json call(std::string_view tool, const json& arguments = json::object()) {
    const json answer = ask("tools/call", {{"name", tool}, {"arguments", arguments}});
    EXPECT_FALSE(answer["result"]["isError"].get<bool>()) << answer;
    return json::parse(answer["result"]["content"][0]["text"].get<std::string>());
  }

  // The same unpacking for a resource, whose text sits under `contents` and which has no `isError`
  // flag.
  json read(std::string_view uri) {
    const json answer = ask("resources/read", {{"uri", uri}});
    return json::parse(answer["result"]["contents"][0]["text"].get<std::string>());
  }

 private:
  json ask(std::string_view method, const json& params) {
    // A new handler is made for each request, so an answer depends on the database and not on what
    // an earlier request left in the handler.
    McpHandler handler(std::make_shared<McpServerState>(db_.state()));
    const json request = {{"jsonrpc", "2.0"}, {"id", 1}, {"method", method}, {"params", params}};
    // The request has an id and so must be answered; `value()` throws if there is no response,
    // which fails the test.
    return json::parse(platform::mcp::handle_message(handler, request.dump(), {}).response.value());
  }

  test::McpDb db_;
};

// Walks down the order in which a rate is chosen: the valuation's own, the stored one, the cross
// through the pivot, and finally 1.
TEST(Figures, TheSummaryAddsValuesConvertedIntoTheBaseCurrency) {
  struct Case {
    std::string what;
    Portfolio portfolio;
    // Written as rounded to two decimals. In the USD case the assets are 1000 + 100 × 7.8 / 7.2 +
    // 720 / 7.2 = 1208.333…, given as 1208.33, and the loan is 1000 × 0.9 / 7.2 = 125.
    double assets, liabilities, net_worth;
  };
  const Case cases[] = {
      // 1000 + 10 × 100 × 7.2 + 500
      {"CNY base, the valuation's own rate",
       {"CNY",
        {},
        {{"Cash", "CNY", AssetNature::Asset, "1", "1000", "1"},
         {"US shares", "USD", AssetNature::Asset, "10", "100", "7.2"},
         {"Deposit", "CNY", AssetNature::Asset, "1", "500", "1"}}},
       8700,
       0,
       8700},
      // 1000 + 10 × 100 × 7.1; liability 500
      {"a valuation without a rate takes the stored row",
       {"CNY",
        {{"USD", "7.1"}},
        {{"Cash", "CNY", AssetNature::Asset, "1", "1000", "1"},
         {"US shares", "USD", AssetNature::Asset, "10", "100", "0"},
         {"Card", "CNY", AssetNature::Liability, "1", "500", "1"}}},
       8100,
       500,
       7600},
      // 1000 (the base) + 100 EUR × 7.8 / 7.2 + 720 CNY / 7.2; liability 1000 HKD × 0.9 / 7.2
      {"USD base, stored rates crossed through the pivot",
       {"USD",
        {{"USD", "7.2"}, {"EUR", "7.8"}, {"HKD", "0.9"}},
        {{"US shares", "USD", AssetNature::Asset, "10", "100", "0"},
         {"Bund", "EUR", AssetNature::Asset, "100", "1", "0"},
         {"Yuan cash", "CNY", AssetNature::Asset, "1", "720", "0"},
         {"HK loan", "HKD", AssetNature::Liability, "1", "1000", "0"}}},
       1208.33,
       125,
       1083.33},
      // no rate for GBP anywhere: its amount counts as it stands
      {"no rate at all counts as 1",
       {"CNY", {}, {{"Pounds", "GBP", AssetNature::Asset, "1", "50", "0"}}},
       50,
       0,
       50},
  };
  for (const Case& c : cases) {
    // Each case has its own database, so the rates stored for one cannot reach the next.
    Figures figures(c.portfolio);
    const json summary = figures.call("get_portfolio_summary");
    // Numbers in `nlohmann::json` compare by value, so it does not matter whether the answer
    // writes 8700 or 8700.0.
    EXPECT_EQ(summary["totalAssets"], c.assets) << c.what;
    EXPECT_EQ(summary["totalLiabilities"], c.liabilities) << c.what;
    EXPECT_EQ(summary["netWorth"], c.net_worth) << c.what;
  }
}

// The holdings add up to 1000 + 7200 + 500 = 8700, and each answer below must be consistent with
// that total.
TEST(Figures, PositionsAndMatricesShareTheConvertedValues) {
  Figures figures({"CNY",
                   {},
                   {{"Cash", "CNY", AssetNature::Asset, "1", "1000", "1"},
                    {"US shares", "USD", AssetNature::Asset, "10", "100", "7.2"},
                    {"Deposit", "CNY", AssetNature::Asset, "1", "500", "1"}}});
  const json positions = figures.call("get_latest_positions");
  // Stops the test before the loop indexes rows that are not there.
  ASSERT_EQ(positions.size(), 3u);
  // 7200 / 8700, 1000 / 8700, 500 / 8700
  const std::vector<std::tuple<std::string, double, double, double>> expected = {
      {"US shares", 1000, 7200, 82.76}, {"Cash", 1000, 1000, 11.49}, {"Deposit", 500, 500, 5.75}};
  // The position in the list is checked as well. Cash is stored first and ties with the shares at
  // 1000 in their own currencies, yet the shares come first, as their converted 7200 is larger.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& [name, market, base, allocation] = expected[i];
    EXPECT_EQ(positions[i]["name"], name);
    EXPECT_EQ(positions[i]["marketValue"], market) << name;
    EXPECT_EQ(positions[i]["baseMarketValue"], base) << name;
    EXPECT_EQ(positions[i]["portfolioAllocationPct"], allocation) << name;
    EXPECT_EQ(positions[i]["absolutePnl"], 0) << name;  // cost basis converted at the same rate
  }
  // Compares the whole group object, so an extra or missing key fails as much as a wrong number.
  EXPECT_EQ(figures.call("get_risk_matrix")["low"],
            (json{{"count", 3}, {"totalValue", 8700.0}, {"percentage", 100.0}}));
  EXPECT_EQ(figures.call("get_liquidity_matrix")["high"],
            (json{{"count", 3}, {"totalValue", 8700.0}, {"percentage", 100.0}}));
  // The id is taken from the first position, the US shares, because the fixture hands out the ids.
  const json detail = figures.call("get_asset_detail", {{"assetId", positions[0]["id"]}});
  EXPECT_EQ(detail["baseMarketValue"], 7200);
  // With a single valuation the cost is its own value: 10 × 100 USD × 7.2.
  EXPECT_EQ(detail["adjustedCostBasisBase"], 7200);
}

TEST(Figures, AssetListsCarryTheirValuesInTheBaseCurrency) {
  // 10 × 100 USD at 7.2; 100 × 1 EUR with no rate of its own, the stored 7.8
  Figures figures({"CNY",
                   {{"EUR", "7.8"}},
                   {{"US shares", "USD", AssetNature::Asset, "10", "100", "7.2"},
                    {"Bund", "EUR", AssetNature::Asset, "100", "1", "0"},
                    {"Cash", "CNY", AssetNature::Asset, "1", "500", "1"}}});
  // Keyed by name, so the lists may come in any order. The bund is 100 × 1 × 7.8 = 780.
  const std::map<std::string, double> base = {{"US shares", 7200}, {"Bund", 780}, {"Cash", 500}};
  const std::pair<std::string, json> lists[] = {
      {"list_assets", figures.call("list_assets")},
      {"search_assets", figures.call("search_assets", {{"keyword", "%"}})},
      {"zantel://portfolio/assets", figures.read("zantel://portfolio/assets")},
  };
  for (const auto& [source, rows] : lists) {
    // Without the count, an empty list would pass, as the loop below would check nothing.
    ASSERT_EQ(rows.size(), 3u) << source;
    for (const json& row : rows) {
      const std::string name = row["name"];
      // Allows for the last bits of a double, since 7.8 has no exact binary form and the product
      // may differ slightly from 780. `at` throws for a name that was never stored.
      EXPECT_DOUBLE_EQ(row["current_base_market_value"].get<double>(), base.at(name))
          << source << " " << name;
      EXPECT_DOUBLE_EQ(row["adjusted_cost_basis_base"].get<double>(), base.at(name)) << source << " " << name;
    }
  }
}

}  // namespace
}  // namespace zantel_lib::service::mcp::handler
