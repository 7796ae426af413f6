// The same holdings written through each door (the page's commands, the MCP write tools, a backup import)
// leave the same stored rows, and every view (the overview, both timelines, the MCP summary) gives the
// figures plain SQL over those rows gives. The base currency is EUR; the holdings are in EUR, USD and CHF,
// valued at the stored rates into the pivot (EUR 7.8, USD 7.2, CHF 8).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "commands/asset_commands.h"
#include "commands/command_fixture.h"
#include "commands/snapshot_commands.h"
#include "infra/db/db.h"
#include "model/backup_json.h"
#include "platform/decimal/decimal.h"
#include "platform/decimal/float_text.h"
#include "platform/mcp/message.h"
#include "platform/time/clock.h"
#include "service/analytics_service.h"
#include "service/data_service.h"
#include "service/mcp/handler/mcp_handler.h"
#include "service/portfolio.h"
#include "support/temp_dir.h"

namespace zantel_lib::commands {
namespace {

using model::AssetNature;
using nlohmann::json;
using platform::Decimal;
using platform::uuid::Uuid;

// One position in its own currency; quantity times unit_price is its amount before any rate is
// applied.
struct Holding {
  std::string name, currency;
  AssetNature nature;
  double quantity, unit_price;
};
// In euros the cash is 5000, the shares 1500 × 7.2 / 7.8 = 1384.62 and the loan 3000 × 8 / 7.8 =
// 3076.92. Assets are therefore 6384.62, liabilities 3076.92 and net worth 3307.69. The loan keeps
// the liability side from being zero, so a view that mixes up the sides fails.
const Holding kHoldings[] = {
    {"Cash", "EUR", AssetNature::Asset, 1, 5000},
    {"Shares", "USD", AssetNature::Asset, 10, 150},
    {"Loan", "CHF", AssetNature::Liability, 1, 3000},
};
// A later change of the shares, at a rate given with it, on a date before today's first valuations.
constexpr const char* kRevalued = "2025-06-01";

// The rates the first valuations must take: into the pivot, then across to the base.
std::string rate_into_base(const std::string& currency) {
  // USD gives 7.2 / 7.8, about 0.923, and CHF 8 / 7.8, about 1.026. The base itself is the plain
  // text "1", with no division. A currency outside this map makes at() throw.
  const std::map<std::string, double> pivot{{"EUR", 7.8}, {"USD", 7.2}, {"CHF", 8}};
  return currency == "EUR" ? "1" : platform::plain_float_text(pivot.at(currency) / pivot.at("EUR"));
}

// Has to run before any holding is created through the page or the tools, since their first
// valuations take their rates from these rows. A failed ASSERT leaves only this function, not the
// calling test.
void prepare(infra::db::Connection& db) {
  for (const auto& [code, rate] : {std::pair{"EUR", "7.8"}, {"USD", "7.2"}, {"CHF", "8"}}) {
    ASSERT_TRUE(
        db.execute("INSERT INTO exchange_rates (currency_code, date, rate) VALUES (?1, '2025-01-01', ?2)",
                   {code, rate}));
  }
  // REPLACE lets this work whether or not the new database already holds a base currency.
  ASSERT_TRUE(db.execute("INSERT OR REPLACE INTO app_metadata (key, value) VALUES ('base_currency', 'EUR')"));
}

// A database file of its own, with the hierarchy the page's fixture makes.
struct OtherDb {
  // Members are initialised in this order, so dir must stay above path, which is built from it.
  // Destruction runs the other way, so the directory goes last.
  zantel_test::TempDir dir;
  std::filesystem::path path = dir.path() / "zantel.db";
  model::Institution institution;
  model::AssetCategory category;
  // The constructor creates the schema but only fills the institution and category in memory. The
  // MCP part inserts them itself, while the import part carries them in its document. EXPECT is
  // used because googletest's ASSERT macros cannot be used in a constructor.
  OtherDb() {
    EXPECT_TRUE(infra::db::init_db(path));
    institution.id = Uuid::new_v4();
    institution.name = "bank";
    category.id = Uuid::new_v4();
    category.institution_id = institution.id;
    category.name = "funds";
  }
  // Each call opens another connection to the same file and hands it to the caller.
  infra::db::Connection connection() const { return std::move(*infra::db::open_connection(path)); }
};

// Sends one tools/call request as JSON-RPC text through the message handler, so the tool's
// argument parsing and answer format are exercised too. State and handler are built anew for each
// call; what carries over between calls is the database file.
json call_tool(const std::filesystem::path& path, std::string_view tool, const json& arguments) {
  auto state = std::make_shared<service::mcp::McpServerState>();
  state->db_path = path.string();
  state->allow_write = true;
  const service::mcp::handler::McpHandler handler(state);
  const json request = {{"jsonrpc", "2.0"},
                        {"id", 1},
                        {"method", "tools/call"},
                        {"params", {{"name", tool}, {"arguments", arguments}}}};
  const json answer =
      json::parse(platform::mcp::handle_message(handler, request.dump(), {}).response.value_or("{}"));
  // A result without the isError flag counts as failed, because the default is true.
  EXPECT_FALSE(answer["result"].value("isError", true)) << tool << " " << answer;
  // The tool's answer is JSON inside a text field, so it needs a second parse.
  return json::parse(answer["result"]["content"][0].value("text", "null"));
}

// A decimal text in one spelling per value (1000 and 1000.00 alike).
std::string canonical(const std::string& text) {
  const auto value = Decimal::parse(text);
  EXPECT_TRUE(value) << text;
  std::string out = value ? value->to_string() : text;
  // Zeros are stripped only behind a decimal point: 1400.00 becomes "1400." and then 1400, while
  // 1000 has no point and keeps its zeros.
  if (out.find('.') != std::string::npos) {
    out.erase(out.find_last_not_of('0') + 1);
    if (out.back() == '.') out.pop_back();
  }
  return out;
}

// Makes one line per valuation, such as "Shares|asset|2025-06-01|10|140|1400|USD|0.9|". The order
// by name and then date is part of the comparison, so the expected list must be built in the same
// order.
std::vector<std::string> stored_rows(infra::db::Connection& db) {
  auto rows = db.query_rows(
      "SELECT a.name, lower(a.nature), s.snapshot_date, s.quantity, s.unit_price, s.amount, s.currency, "
      "s.exchange_rate FROM asset_snapshots s JOIN assets a ON a.id = s.asset_id ORDER BY a.name, "
      "s.snapshot_date",
      {}, [](const infra::db::Row& row) -> platform::Result<std::string> {
        std::string line;
        for (int i = 0; i < 8; ++i) {
          // Columns 3, 4, 5 and 7 are decimals and are brought to one spelling; name, nature, date
          // and currency are compared as stored.
          const std::string text = *row.get_text(i);
          line += (i >= 3 && i != 6 ? canonical(text) : text) + "|";
        }
        return line;
      });
  EXPECT_TRUE(rows);
  return rows.value_or(std::vector<std::string>{});
}

// Per valuation date: each asset's latest valuation up to it, in the base currency, by side.
struct Sums {
  double assets = 0, liabilities = 0;
};
// Computes the figures without the services under test. For each date on which anything was
// valued, the subquery picks every asset's newest valuation not after it; an asset with none yet
// drops out. On 2025-06-01 only the shares count, 1400 × 0.9 = 1260; today all three holdings
// count, the shares with their newer valuation. The ISO date keys make the map run in date order.
std::map<std::string, Sums> by_hand(infra::db::Connection& db) {
  std::map<std::string, Sums> out;
  auto read = db.query_rows(
      "SELECT d.snapshot_date, a.nature = 'liability', CAST(s.amount AS REAL) * CAST(s.exchange_rate AS "
      "REAL) "
      "FROM (SELECT DISTINCT snapshot_date FROM asset_snapshots) d JOIN asset_snapshots s ON s.snapshot_date "
      "= "
      "(SELECT MAX(t.snapshot_date) FROM asset_snapshots t WHERE t.asset_id = s.asset_id AND t.snapshot_date "
      "<= d.snapshot_date) JOIN assets a ON a.id = s.asset_id",
      {}, [&](const infra::db::Row& row) -> platform::Result<int> {
        // The first row of a date creates its entry with both sides at zero; later rows add to it.
        Sums& sums = out[*row.get_text(0)];
        (*row.get_int64(1) ? sums.liabilities : sums.assets) += *row.get_double(2);
        // The sums leave through the captured map, so the value returned per row has no meaning.
        return 0;
      });
  EXPECT_TRUE(read);
  return out;
}

// Checks one database, whichever door filled it; door only labels the failures. Reading the
// expected figures from the same file means a disagreement points at a view, since the rows
// themselves are compared separately.
void expect_views_agree(const std::filesystem::path& path, const char* door) {
  auto db = std::move(*infra::db::open_connection(path));
  const auto expected = by_hand(db);
  // The two dates are the revaluation's and today.
  ASSERT_EQ(expected.size(), 2u) << door;
  // The last key is the newest date, the one the overview and the summary describe.
  const Sums now = expected.rbegin()->second;
  // The hand sums are not rounded, while the views answer in cents: 1384.6154 against 1384.62 for
  // the shares. The tolerance is just above the half cent such rounding can move a figure.
  constexpr double kCent = 0.006;

  auto overview = service::portfolio::compute_portfolio_overview(db, 14);
  ASSERT_TRUE(overview) << door << overview.error().full();
  EXPECT_NEAR(overview->summary.total_assets, now.assets, kCent) << door;
  EXPECT_NEAR(overview->summary.total_liabilities, now.liabilities, kCent) << door;
  EXPECT_NEAR(overview->summary.net_worth, now.assets - now.liabilities, kCent) << door;

  const json summary = call_tool(path, "get_portfolio_summary", json::object());
  EXPECT_EQ(summary["baseCurrency"], "EUR") << door;
  // The default of -1 turns a missing key into a failure, as no expected figure is near it.
  EXPECT_NEAR(summary.value("totalAssets", -1.0), now.assets, kCent) << door;
  EXPECT_NEAR(summary.value("totalLiabilities", -1.0), now.liabilities, kCent) << door;
  EXPECT_NEAR(summary.value("netWorth", -1.0), now.assets - now.liabilities, kCent) << door;

  // The page's timeline has a single total per date, which is compared with the net worth; the MCP
  // history also gives the two sides.
  auto page = service::analytics_service::get_wealth_timeline(db, std::nullopt);
  ASSERT_TRUE(page) << door << page.error().full();
  const json history = call_tool(path, "get_wealth_timeline", {{"granularity", "daily"}});
  // These size checks have to come before the loop, which indexes both series by position.
  ASSERT_EQ(page->size(), expected.size()) << door;
  ASSERT_EQ(history.size(), expected.size()) << door;
  std::size_t i = 0;
  // The map runs from the oldest date to the newest, so this also requires both series to be in
  // that order, with one point per date.
  for (const auto& [date, sums] : expected) {
    EXPECT_EQ((*page)[i].date.to_string(), date) << door;
    EXPECT_NEAR((*page)[i].total_base_amount.to_double(), sums.assets - sums.liabilities, kCent) << door;
    EXPECT_EQ(history[i]["date"], date) << door;
    EXPECT_NEAR(history[i].value("totalAssets", -1.0), sums.assets, kCent) << door;
    EXPECT_NEAR(history[i].value("totalLiabilities", -1.0), sums.liabilities, kCent) << door;
    EXPECT_NEAR(history[i].value("netWorth", -1.0), sums.assets - sums.liabilities, kCent) << door;
    ++i;
  }
}

class DoorsAgreement : public zantel_test::CommandTest {};

TEST_F(DoorsAgreement, EveryDoorStoresTheSameRowsAndEveryViewAddsThemUpAlike) {
  // The page's commands.
  auto page_db = connection();
  prepare(page_db);
  const auto category = add_category(add_institution("bank"), "funds");
  std::string shares;
  for (const Holding& h : kHoldings) {
    model::Asset asset = asset_in(category, h.name);
    // The asset goes in with the nil id; the later revaluation uses the id the command answers
    // with.
    asset.id = Uuid::nil();
    asset.currency = h.currency;
    asset.nature = h.nature;
    asset.current_quantity = h.quantity;
    asset.current_unit_price = h.unit_price;
    asset.current_market_value = h.quantity * h.unit_price;
    const std::string id = value(asset_commands::create_asset(app(), asset)).get<std::string>();
    if (h.name == "Shares") shares = id;
  }
  // The stored rates would give about 0.923 for USD, so finding 0.9 in the row shows that the rate
  // sent along was kept.
  value(snapshot_commands::upsert_snapshot(app(), {shares, kRevalued, "10", "140", "USD", "0.9", {}}));

  // The MCP write tools.
  OtherDb mcp;
  {
    // The inner scope closes this connection before the tools open the file themselves.
    auto db = mcp.connection();
    prepare(db);
    // The institution goes in first because the category refers to it.
    ASSERT_TRUE(infra::repo::asset_repo::create_institution(db, mcp.institution));
    ASSERT_TRUE(infra::repo::asset_repo::create_category(db, mcp.category));
  }
  for (const Holding& h : kHoldings) {
    const json created = call_tool(mcp.path, "create_asset",
                                   {{"categoryId", mcp.category.id.to_string()},
                                    {"name", h.name},
                                    {"currency", h.currency},
                                    {"nature", h.nature == AssetNature::Asset ? "Asset" : "Liability"},
                                    {"liquidity", "High"},
                                    {"risk", "Low"},
                                    {"initialQuantity", h.quantity},
                                    {"initialUnitPrice", h.unit_price}});
    // From here on shares holds the id from this database; the page's id means nothing in it. A
    // missing assetId gives an empty text.
    if (h.name == "Shares") shares = created.value("assetId", "");
  }
  call_tool(mcp.path, "upsert_snapshot",
            {{"assetId", shares},
             {"snapshotDate", kRevalued},
             {"amount", 1400},
             {"currency", "USD"},
             {"exchangeRate", "0.9"},
             {"quantity", "10"},
             {"unitPrice", "140"}});

  // A backup import of the same holdings.
  OtherDb imported;
  {
    auto db = imported.connection();
    // Only rates and base currency are written here; institution, category and holdings all arrive
    // with the document.
    prepare(db);
  }
  model::BackupData document;
  document.version = "1.0";
  document.base_currency = "EUR";
  document.institutions = {imported.institution};
  document.categories = {imported.category};
  // Read once, so the document's valuations and the expected rows below carry the same date.
  const auto today = platform::time::today_local();
  for (const Holding& h : kHoldings) {
    model::Asset asset = asset_in(imported.category, h.name);
    asset.currency = h.currency;
    asset.nature = h.nature;
    document.assets.push_back(asset);
    // The amount is multiplied as decimals, so no binary rounding gets into the document.
    const auto q = *Decimal::from_double(h.quantity), p = *Decimal::from_double(h.unit_price);
    // A backup carries finished valuations, so the rate into the base is supplied here, whereas
    // the other two doors have to work it out.
    document.snapshots.push_back({Uuid::new_v4(), asset.id, today, q, p, *q.checked_mul(p), h.currency,
                                  *Decimal::parse(rate_into_base(h.currency)), "created", "", ""});
    if (h.name == "Shares")
      document.snapshots.push_back({Uuid::new_v4(),
                                    asset.id,
                                    *platform::time::Date::parse(kRevalued),
                                    *Decimal::parse("10"),
                                    *Decimal::parse("140"),
                                    *Decimal::parse("1400"),
                                    "USD",
                                    *Decimal::parse("0.9"),
                                    {},
                                    "",
                                    ""});
  }
  const auto restored =
      service::data_service::restore_backup(imported.path, platform::json::to_text(document));
  ASSERT_TRUE(restored) << restored.error().full();

  // The rows: the first valuations at the rates into the base, dated the user's today.
  std::vector<std::string> expected;
  // Named in alphabetical order to match the query's sorting; kHoldings itself has the shares
  // before the loan.
  for (const char* name : {"Cash", "Loan", "Shares"}) {
    for (const Holding& h : kHoldings) {
      if (h.name != name) continue;
      // The revaluation's line comes first, since within one asset the rows are sorted by date.
      if (h.name == "Shares")
        expected.push_back("Shares|asset|" + std::string(kRevalued) + "|10|140|1400|USD|0.9|");
      expected.push_back(h.name + "|" + (h.nature == AssetNature::Asset ? "asset" : "liability") + "|" +
                         today.to_string() + "|" + canonical(platform::plain_float_text(h.quantity)) + "|" +
                         canonical(platform::plain_float_text(h.unit_price)) + "|" +
                         canonical(platform::plain_float_text(h.quantity * h.unit_price)) + "|" + h.currency +
                         "|" + canonical(rate_into_base(h.currency)) + "|");
    }
  }
  // All three databases are held against the same list, so they agree with each other as well as
  // with the intended rows.
  EXPECT_EQ(stored_rows(page_db), expected);
  auto mcp_db = mcp.connection();
  EXPECT_EQ(stored_rows(mcp_db), expected);
  auto imported_db = imported.connection();
  EXPECT_EQ(stored_rows(imported_db), expected);

  // The views are checked per database, so a fault seen behind only one door shows up under its
  // label.
  expect_views_agree(db_path(), "page");
  expect_views_agree(mcp.path, "mcp");
  expect_views_agree(imported.path, "import");
}

// A holding whose value ends in a half cent shows the cent above it in every view, as the exact product
// rounds: 1 × 1.005 is 1.01 although round(1.005 × 100) / 100 is 1 in binary floating point, and 6 × 0.0375
// is 0.225 although the binary product is 0.22499999999999998.
TEST_F(DoorsAgreement, AHalfCentRoundsAwayFromZeroInEveryView) {
  // In the other two cases 3 × 0.335 is 1.005, shown as 1.01, and 1 × 2.675 is shown as 2.68.
  struct Case {
    double quantity, unit_price, shown;
  };
  const Case cases[] = {{1, 1.005, 1.01}, {3, 0.335, 1.01}, {6, 0.0375, 0.23}, {1, 2.675, 2.68}};
  const auto category = add_category(add_institution("bank"), "funds");
  for (const Case& c : cases) {
    auto db = connection();
    // Each case starts without assets, so the totals are those of its one holding; the category
    // stays and is used again.
    ASSERT_TRUE(db.execute("DELETE FROM assets"));
    model::Asset asset = asset_in(category, "Fund");
    asset.id = Uuid::nil();
    asset.current_quantity = c.quantity;
    asset.current_unit_price = c.unit_price;
    // This is the binary product. In the third case, rounding it straight to cents would give 0.22
    // and not the expected 0.23.
    asset.current_market_value = c.quantity * c.unit_price;
    value(asset_commands::create_asset(app(), asset));
    const std::string label =
        platform::plain_float_text(c.quantity) + " x " + platform::plain_float_text(c.unit_price);

    auto overview = service::portfolio::compute_portfolio_overview(db, 14);
    ASSERT_TRUE(overview) << label << overview.error().full();
    // The comparison is exact on purpose: with the tolerance of the other test an unrounded 1.005
    // would pass for 1.01.
    EXPECT_EQ(overview->summary.total_assets, c.shown) << label;
    EXPECT_EQ(overview->summary.net_worth, c.shown) << label;
    ASSERT_EQ(overview->holdings.size(), 1u) << label;
    // The holding's own value is checked beside the totals, so a view that rounds only its sum
    // fails.
    EXPECT_EQ(overview->holdings[0].base_market_value, c.shown) << label;

    const json summary = call_tool(db_path(), "get_portfolio_summary", json::object());
    EXPECT_EQ(summary.value("totalAssets", -1.0), c.shown) << label;
    EXPECT_EQ(summary.value("netWorth", -1.0), c.shown) << label;
    // The positions tool answers per holding and not in totals, so its rounding needs a check of
    // its own.
    const json positions = call_tool(db_path(), "get_latest_positions", json::object());
    ASSERT_EQ(positions.size(), 1u) << label << positions;
    EXPECT_EQ(positions[0].value("baseMarketValue", -1.0), c.shown) << label;
  }
}

}  // namespace
}  // namespace zantel_lib::commands
