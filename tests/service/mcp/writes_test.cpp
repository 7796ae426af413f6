// The MCP writes: defaults of a new asset and its first valuation, the position replay after a valuation,
// asset changes, life events, refused inputs, and all-or-nothing transactions.
#include "service/mcp/db/writes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "mcp_fixture.h"
#include "platform/time/clock.h"
#include "read_model/asset_queries.h"

namespace zantel_lib::service::mcp {
namespace {

using infra::test::rows;
using infra::test::scalar;
using test::McpDb;

// GoogleTest builds a new fixture for each test, so each one begins with a database that has one
// category and no asset of its own. Several queries below have no WHERE and rely on the test
// having created a single asset.
class McpWrites : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.institution("i1", "Bank");
    db_.category("c1", "i1", "Cash");
  }
  // The three optional numbers are passed on as given, so a test decides which of them
  // create_asset has to derive. The rate "1" keeps amounts the same after conversion.
  db::CreateAssetInput input(std::optional<double> q, std::optional<double> p, std::optional<double> v) {
    db::CreateAssetInput in;
    in.category_id = "c1";
    in.name = "A";
    in.currency = "CNY";
    in.liquidity = model::AssetLiquidity::Low;
    in.initial_quantity = q;
    in.initial_unit_price = p;
    in.initial_market_value = v;
    in.first_valuation_rate = "1";
    return in;
  }
  // The amount is passed apart from quantity and price, so a test can send one that contradicts
  // their product. The initializer follows the member order of UpsertSnapshotInput, where the
  // amount comes before the currency, the rate, the quantity and the price.
  db::UpsertSnapshotInput valuation(std::string asset, std::string date, std::string q, std::string p,
                                    double amount) {
    return {std::move(asset), std::move(date), amount, "CNY", "1", std::move(q), std::move(p), std::nullopt};
  }
  // Reads the column as a double instead of a text, so that fractions such as 1600 × 5 / 15 can be
  // compared with EXPECT_DOUBLE_EQ. A failed query is reported here and gives nullopt.
  std::optional<double> scalar_real(const std::string& column) {
    auto value = db_.conn().query_one("SELECT " + column + " FROM assets", {},
                                      [](const infra::db::Row& row) { return row.get_double(0); });
    EXPECT_TRUE(value) << (value ? "" : value.error().message());
    return value ? std::optional(*value) : std::nullopt;
  }
  McpDb db_;
};

TEST_F(McpWrites, CreateAssetDefaultsAndFirstValuation) {
  constexpr auto none = std::nullopt;
  struct Case {
    std::optional<double> q, p, v;
    std::string asset;      // quantity|unit price|market value|cost basis|liquidity|latest snapshot time
    std::string valuation;  // amount|quantity|unit price|exchange rate|note, or empty
  };
  // Missing numbers are derived from those given: 5000 alone becomes 1 at 5000, 300 for 10 units
  // gives a price of 30, and nothing at all gives 1 at 1. With quantity 0 there is nothing to
  // divide by, so the value 7 becomes the price and the market value is 0. Quantity 0 with just a
  // price writes no valuation, while quantity 0 with a value writes one of amount 0. In the last
  // case the asset's numbers read back as 1e-07 and 1e-08, but the valuation holds them as plain
  // decimals.
  for (const auto& c : std::vector<Case>{
           {none, none, 5000, "1|5000|5000|5000|low|NULL", "5000|1|5000|1|Initial snapshot (created by MCP)"},
           {10, 3, none, "10|3|30|30|low|NULL", "30|10|3|1|Initial snapshot (created by MCP)"},
           {10, none, 300, "10|30|300|300|low|NULL", "300|10|30|1|Initial snapshot (created by MCP)"},
           {none, none, none, "1|1|1|1|low|NULL", "1|1|1|1|Initial snapshot (created by MCP)"},
           {0, 5, none, "0|5|0|0|low|NULL", ""},
           {0, none, 7, "0|7|0|0|low|NULL", "0|0|7|1|Initial snapshot (created by MCP)"},
           {0.1, 0.0000001, none, "0.1|1e-07|1e-08|1e-08|low|NULL",
            "0.00000001|0.1|0.0000001|1|Initial snapshot (created by MCP)"},
       }) {
    auto id = db::create_asset(db_.conn(), input(c.q, c.p, c.v));
    ASSERT_TRUE(id) << id.error().message();
    const auto trace = c.asset;
    // The cases share one database, so both queries select by the new id. The latest snapshot time
    // stays NULL even where a first valuation is written.
    EXPECT_EQ(rows(db_.conn(),
                   "SELECT current_quantity, current_unit_price, current_market_value, adjusted_cost_basis, "
                   "liquidity, latest_snapshot_time FROM assets WHERE id = ?1",
                   {*id}),
              std::vector<std::string>{c.asset})
        << trace;
    const auto written = rows(db_.conn(),
                              "SELECT amount, quantity, unit_price, exchange_rate, note, snapshot_date FROM "
                              "asset_snapshots WHERE asset_id = ?1",
                              {*id});
    if (c.valuation.empty()) {
      EXPECT_TRUE(written.empty()) << trace;
    } else {
      ASSERT_EQ(written.size(), 1u) << trace;
      EXPECT_EQ(written[0], c.valuation + "|" + platform::time::today_local().to_string()) << trace;
    }
    auto row = read_model::get_asset(db_.conn(), *id);
    ASSERT_TRUE(row && *row);
    // The table holds "low" while the read model answers "Low", so this checks the way back from
    // the stored text.
    EXPECT_EQ((*row)->liquidity, "Low");
    EXPECT_EQ((*row)->status, "Active");
  }
}

// The first valuation is dated the user's today, as the page dates its own: in a zone whose date is not
// UTC's just now (UTC−12 before noon UTC, UTC+14 after).
TEST_F(McpWrites, TheFirstValuationIsDatedTheLocalToday) {
  // Copied into a string because setenv may invalidate the pointer that getenv returned. An unset
  // TZ is remembered as nullopt, so that it can be unset again and not left as an empty text.
  std::optional<std::string> saved;
  if (const char* zone = std::getenv("TZ")) saved = zone;
  // Characters 11 and 12 of the RFC 3339 text are the UTC hour with two digits, so comparing it as
  // text orders it like a number.
  const bool morning = platform::time::now_utc().to_rfc3339_utc_offset().substr(11, 2) < "12";
  // The Etc names carry the opposite sign: Etc/GMT+12 is twelve hours behind UTC. At 09:00 UTC it
  // is 21:00 of the day before there; at 15:00 UTC it is 05:00 of the next day in Etc/GMT-14.
  setenv("TZ", morning ? "Etc/GMT+12" : "Etc/GMT-14", 1);
  tzset();
  auto id = db::create_asset(db_.conn(), input(10, 100, std::nullopt));
  // Both dates are read while the changed zone is still set, and the zone is put back before the
  // first ASSERT. A failing ASSERT leaves the test at once and would otherwise pass the zone on to
  // later tests in this process.
  const auto local = platform::time::today_local(), utc = platform::time::today_utc();
  if (saved) {
    setenv("TZ", saved->c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  ASSERT_TRUE(id) << id.error().message();
  // If the two dates were equal, the check below could not tell a local date from a UTC one.
  ASSERT_NE(local, utc);
  EXPECT_EQ(scalar(db_.conn(), "SELECT snapshot_date FROM asset_snapshots"), local.to_string());
}

// The page's recomputation: (10 at 100), (15 at 120) buys 5 at 120, (5 at 130) sells 10 at 130: cost
// 1600 × 5 / 15, money in 1600, out 1300, realised 1300 − 10 / 15 × 1600.
TEST_F(McpWrites, UpsertRecomputesThePositionAsThePageDoes) {
  // Quantity 0 with a price and no value writes no first valuation, so the replay sees just the
  // valuations added below.
  auto id = db::create_asset(db_.conn(), input(0, 1, std::nullopt));
  ASSERT_TRUE(id);
  // Totals that no valuation explains. The replay must overwrite them: had it added to them, the
  // invested sum below would be 1608 and not 1600.
  db_.sql("UPDATE assets SET realized_pnl = 7, cumulative_invested = 8 WHERE id = ?1", {*id});
  // The amount stored is quantity × unit price, as the page stores it, whatever amount was sent.
  auto first = db::upsert_snapshot(db_.conn(), valuation(*id, "2024-01-01", "10", "100", 1500));
  ASSERT_TRUE(first) << first.error().message();
  // 1500 was sent, but 10 × 100 = 1000 is stored, and the asset's market value and cost basis
  // follow the stored amount.
  EXPECT_EQ(scalar(db_.conn(), "SELECT amount FROM asset_snapshots"), "1000");
  EXPECT_EQ(rows(db_.conn(), "SELECT current_market_value, adjusted_cost_basis FROM assets"),
            std::vector<std::string>{"1000|1000"});
  // March is written before February, so the position comes out right only if the valuations are
  // replayed by date and not in the order they were written.
  ASSERT_TRUE(db::upsert_snapshot(db_.conn(), valuation(*id, "2024-03-01", "5", "130", 650)));
  ASSERT_TRUE(db::upsert_snapshot(db_.conn(), valuation(*id, "2024-02-01", "15", "120", 1800)));
  auto row = read_model::get_asset(db_.conn(), *id);
  ASSERT_TRUE(row && *row);
  EXPECT_EQ((*row)->current_quantity, 5);
  EXPECT_EQ((*row)->current_unit_price, 130);
  EXPECT_EQ((*row)->current_market_value, 650);
  EXPECT_DOUBLE_EQ((*row)->adjusted_cost_basis, 1600.0 * 5 / 15);
  // The last_snapshot fields hold the valuation before the newest one, here February with 15 × 120
  // = 1800, while latest_snapshot_time is the newest date, in March.
  EXPECT_EQ((*row)->last_snapshot_value, 1800);
  EXPECT_EQ((*row)->last_snapshot_time, "2024-02-01");
  EXPECT_EQ((*row)->latest_snapshot_time, "2024-03-01");
  // The 10 units sold cost 10 / 15 × 1600 = 1066.67 and brought in 1300, a gain of 233.33.
  EXPECT_DOUBLE_EQ(*scalar_real("realized_pnl"), 1300 - 10.0 / 15 * 1600);
  EXPECT_EQ(rows(db_.conn(), "SELECT cumulative_invested, cumulative_withdrawn, status FROM assets"),
            std::vector<std::string>{"1600|1300|active"});

  // The same day again updates the row in place.
  const auto created =
      scalar(db_.conn(), "SELECT created_at FROM asset_snapshots WHERE snapshot_date = '2024-01-01'");
  auto again = db::upsert_snapshot(db_.conn(), valuation(*id, "2024-01-01", "10", "100", 1000));
  ASSERT_TRUE(again);
  // The second write for a date returns what the first one returned. The row keeps its created_at
  // and gets a new updated_at, so the comparison in the query below yields 0.
  EXPECT_EQ(*again, *first);
  EXPECT_EQ(rows(db_.conn(),
                 "SELECT created_at, created_at = updated_at FROM asset_snapshots WHERE snapshot_date = "
                 "'2024-01-01'"),
            std::vector<std::string>{created + "|0"});
  EXPECT_TRUE(created.ends_with("+00:00"));

  // Selling the last 5 at 130 books 650 − 533.33 more and archives the asset; a holding above the
  // emptied threshold is active again, and a change within the quantity threshold keeps the cost basis.
  ASSERT_TRUE(db::upsert_snapshot(db_.conn(), valuation(*id, "2024-04-01", "0", "130", 0)));
  // 233.33 + 650 − 533.33 = 350. Once nothing is held, the realised gain equals money out less
  // money in, 1950 − 1600.
  EXPECT_DOUBLE_EQ(*scalar_real("realized_pnl"), 1300 - 10.0 / 15 * 1600 + 650 - 1600.0 * 5 / 15);
  EXPECT_EQ(rows(db_.conn(), "SELECT cumulative_withdrawn, status, adjusted_cost_basis FROM assets"),
            std::vector<std::string>{"1950|archived|0"});
  // 0.00005 × 130 would add 0.0065 to the cost basis if this change counted as a purchase.
  ASSERT_TRUE(db::upsert_snapshot(db_.conn(), valuation(*id, "2024-05-01", "0.00005", "130", 0)));
  EXPECT_EQ(rows(db_.conn(), "SELECT status, adjusted_cost_basis FROM assets"),
            std::vector<std::string>{"active|0"});
}

TEST_F(McpWrites, RefusesInputsTheInterfaceCouldNotReadBack) {
  auto id = db::create_asset(db_.conn(), input(0, 1, std::nullopt));
  ASSERT_TRUE(id);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    db::UpsertSnapshotInput in;
    std::string error;
  };
  // Starts from a valuation that would be accepted, 1 at 2, and changes one field, so the error
  // must come from that field.
  auto with = [&](auto change) {
    auto in = valuation(*id, "2024-01-01", "1", "2", 2);
    change(in);
    return in;
  };
  // The cases cover texts of the wrong form, such as 1e5, +1 and .5, and texts of the right form
  // with an impossible value, such as 30 February or too many digits. A double is checked for
  // being finite first; 1e30 passes that and fails on the decimal range. The largest rate is
  // readable by itself, and it is its product with the amount 2 that leaves the range.
  for (const auto& c : std::vector<Case>{
           {with([](auto& in) { in.snapshot_date = "2024-1-05"; }),
            "Invalid snapshot_date \"2024-1-05\": expected a date as YYYY-MM-DD"},
           {with([](auto& in) { in.snapshot_date = "2024-01-01x"; }),
            "Invalid snapshot_date \"2024-01-01x\": expected a date as YYYY-MM-DD"},
           {with([](auto& in) { in.snapshot_date = "2024-02-30"; }),
            "Invalid snapshot_date \"2024-02-30\": input is out of range"},
           {with([](auto& in) { in.quantity = "1e5"; }),
            "Invalid quantity \"1e5\": expected a plain decimal number"},
           {with([](auto& in) { in.unit_price = "+1"; }),
            "Invalid unit_price \"+1\": expected a plain decimal number"},
           {with([](auto& in) { in.exchange_rate = ""; }),
            "Invalid exchange_rate \"\": expected a plain decimal number"},
           {with([](auto& in) { in.exchange_rate = ".5"; }),
            "Invalid exchange_rate \".5\": expected a plain decimal number"},
           {with([](auto& in) { in.quantity = "123456789012345678901234567890"; }),
            "Invalid quantity \"123456789012345678901234567890\": Invalid decimal: overflow from too many "
            "digits"},
           {with([&](auto& in) { in.amount = nan; }), "Invalid amount: the number must be finite"},
           {with([&](auto& in) { in.amount = -inf; }), "Invalid amount: the number must be finite"},
           {with([](auto& in) { in.amount = 1e30; }),
            "Invalid amount 1000000000000000000000000000000: Invalid decimal: overflow from too many digits"},
           // The rate is a positive number whose converted amount every view can still sum.
           {with([](auto& in) { in.exchange_rate = "0"; }),
            "Invalid exchange_rate: 0 is no rate, a rate must be above 0"},
           {with([](auto& in) { in.exchange_rate = "-7.2"; }),
            "Invalid exchange_rate: -7.2 is no rate, a rate must be above 0"},
           {with([](auto& in) { in.exchange_rate = "79228162514264337593543950335"; }),
            "Invalid exchange_rate: 2 × 79228162514264337593543950335 is beyond the decimal range"},
       }) {
    // All cases use the same asset and date, so one accepted by mistake would leave a row for the
    // count after the loop to find.
    auto written = db::upsert_snapshot(db_.conn(), c.in);
    ASSERT_FALSE(written) << c.error;
    EXPECT_EQ(written.error().message(), c.error);
  }
  EXPECT_EQ(scalar(db_.conn(), "SELECT COUNT(*) FROM asset_snapshots"), "0");

  auto bad_asset = db::create_asset(db_.conn(), input(inf, 1, std::nullopt));
  ASSERT_FALSE(bad_asset);
  EXPECT_EQ(bad_asset.error().message(), "Invalid initial_quantity: the number must be finite");
  auto in = input(1, 1, std::nullopt);
  // An array is valid JSON, but attributes have to be an object with keys.
  in.attributes = nlohmann::json::array();
  EXPECT_EQ(db::create_asset(db_.conn(), in).error().message(), "Invalid attributes: expected a JSON object");
  auto event = db::insert_life_event(db_.conn(), {"24-01-01", "T", std::nullopt});
  ASSERT_FALSE(event);
  EXPECT_EQ(event.error().message(), "Invalid event_date \"24-01-01\": expected a date as YYYY-MM-DD");
  // The one asset is the one created at the top, so neither refused create_asset left a row.
  EXPECT_EQ(scalar(db_.conn(), "SELECT COUNT(*) FROM assets"), "1");
}

TEST_F(McpWrites, EachWriteIsAllOrNothing) {
  // A category that does not exist fails the asset insert; a failing first valuation undoes the asset.
  auto orphan = input(1, 1, std::nullopt);
  orphan.category_id = "missing";
  EXPECT_EQ(db::create_asset(db_.conn(), orphan).error().message(), "FOREIGN KEY constraint failed");
  // The trigger lets the asset insert pass and fails the step after it. RAISE(ABORT) undoes just
  // its own statement and keeps the transaction open, so the asset disappears only if create_asset
  // rolls back.
  db_.sql(
      "CREATE TRIGGER refuse_snapshot BEFORE INSERT ON asset_snapshots BEGIN SELECT RAISE(ABORT, 'no "
      "snapshots'); "
      "END");
  EXPECT_EQ(db::create_asset(db_.conn(), input(1, 1, std::nullopt)).error().message(), "no snapshots");
  EXPECT_EQ(scalar(db_.conn(), "SELECT COUNT(*) FROM assets"), "0");
  // Left in place, it would stop the next valuation at its insert, before the position update that
  // is to fail there.
  db_.sql("DROP TRIGGER refuse_snapshot");

  // A failing position update undoes the valuation.
  auto id = db::create_asset(db_.conn(), input(0, 1, std::nullopt));
  ASSERT_TRUE(id);
  // Created after the asset, so that it meets the update that upsert_snapshot makes once the
  // valuation is inserted.
  db_.sql(
      "CREATE TRIGGER refuse_position BEFORE UPDATE ON assets BEGIN SELECT RAISE(ABORT, 'no update'); END");
  const auto refused = db::upsert_snapshot(db_.conn(), valuation(*id, "2024-01-01", "1", "2", 2));
  ASSERT_FALSE(refused);
  // message() gives the outer text alone; the cause from SQLite is found in full().
  EXPECT_EQ(refused.error().message(), "Failed to update asset");
  EXPECT_NE(refused.error().full().find("no update"), std::string::npos) << refused.error().full();
  EXPECT_EQ(scalar(db_.conn(), "SELECT COUNT(*) FROM asset_snapshots"), "0");
  // Autocommit is on again only when no transaction is open. One left behind would take in later
  // writes on this connection.
  EXPECT_TRUE(db_.conn().is_autocommit());
}

TEST_F(McpWrites, UpdateAssetSetsOnlyWhatIsGiven) {
  auto id = db::create_asset(db_.conn(), input(0, 1, std::nullopt));
  ASSERT_TRUE(id);
  // With no change given the answer is false. An unknown id with a change is answered true further
  // down, so true does not mean that a row was found.
  EXPECT_EQ(db::update_asset(db_.conn(), *id, {}), false);
  db::AssetChanges changes;
  changes.tags = std::vector<std::string>{"a", "b"};
  // The keys are given out of order on purpose: nlohmann::json keeps objects sorted, so the stored
  // text has a before b and x before y.
  changes.attributes = nlohmann::json::parse(R"({"b":1,"a":{"y":2,"x":1}})");
  changes.status = model::AssetStatus::Hidden;
  EXPECT_EQ(db::update_asset(db_.conn(), *id, changes), true);
  // The name was not among the changes and must still be A.
  EXPECT_EQ(rows(db_.conn(), "SELECT name, tags, attributes, status FROM assets"),
            std::vector<std::string>{R"(A|["a","b"]|{"a":{"x":1,"y":2},"b":1}|hidden)"});
  db::AssetChanges rename;
  rename.name = "B";
  EXPECT_EQ(db::update_asset(db_.conn(), "nobody", rename), true);
  EXPECT_EQ(scalar(db_.conn(), "SELECT name FROM assets"), "A");
}

TEST_F(McpWrites, LifeEventStampsBothTimesAlike) {
  // The missing description is stored as NULL, not as an empty text. The last column is 1 when
  // both times are equal, which two separate clock readings could not guarantee.
  auto id = db::insert_life_event(db_.conn(), {"2024-02-03", "Moved", std::nullopt});
  ASSERT_TRUE(id);
  EXPECT_EQ(
      rows(db_.conn(), "SELECT event_date, title, description, created_at = updated_at FROM life_events"),
      std::vector<std::string>{"2024-02-03|Moved|NULL|1"});
}

}  // namespace
}  // namespace zantel_lib::service::mcp
