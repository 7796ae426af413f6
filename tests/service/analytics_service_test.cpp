#include "service/analytics_service.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>

#include "infra/db/transaction.h"
#include "service/portfolio_db.h"

namespace zantel_test {
namespace {

using zl::platform::uuid::Uuid;
namespace analytics_service = zl::service::analytics_service;

class WealthTimelineTest : public ::testing::Test {
 protected:
  // Stores the row as given, so tests can also store what the snapshot service never writes.
  void valuation(const zl::model::Asset& asset, std::string_view date, zl::infra::db::Param amount,
                 std::string_view rate = "1") {
    auto stored = db_.db().execute(
        "INSERT INTO asset_snapshots (id, asset_id, snapshot_date, amount, currency, exchange_rate) "
        "VALUES (?1, ?2, ?3, ?4, 'CNY', ?5)",
        {Uuid::new_v4().to_string(), asset.id.to_string(), date, amount, rate});
    ASSERT_TRUE(stored) << stored.error().full();
  }

  // "date=total" per point; both totals must agree.
  std::vector<std::string> timeline(const std::optional<std::vector<std::string>>& ids = std::nullopt) {
    auto points = analytics_service::get_wealth_timeline(db_.db(), ids);
    EXPECT_TRUE(points) << points.error().full();
    std::vector<std::string> out;
    for (const auto& p : points.value_or(std::vector<zl::model::TimelinePoint>{})) {
      EXPECT_EQ(p.total_amount.to_string(), p.total_base_amount.to_string());
      out.push_back(p.date.to_string() + "=" + p.total_amount.to_string());
    }
    return out;
  }

  PortfolioDb db_;
};

using Points = std::vector<std::string>;

TEST_F(WealthTimelineTest, ValuesAreCarriedForwardUntilReplaced) {
  EXPECT_EQ(timeline(), Points{});
  const auto a = db_.add_asset("A");
  const auto b = db_.add_asset("B");
  valuation(a, "2024-01-01", "100");
  valuation(b, "2024-01-02", "50", "2");
  valuation(a, "2024-01-03", "80");
  EXPECT_EQ(timeline(), (Points{"2024-01-01=100", "2024-01-02=200", "2024-01-03=180"}));
}

// A nature stored in another letter case reads as that nature, as on every other reader.
TEST_F(WealthTimelineTest, LiabilitiesCountNegativeWhateverTheLetterCaseOfTheirNature) {
  const auto home = db_.add_asset("Home");
  const auto loan = db_.add_asset("Loan", "CNY", zl::model::AssetNature::Liability);
  const auto odd = db_.add_asset("Odd");
  ASSERT_TRUE(db_.db().execute("UPDATE assets SET nature = 'Liability' WHERE id = ?1", {odd.id.to_string()}));
  valuation(home, "2024-01-01", "500");
  valuation(loan, "2024-01-01", "300.50");
  valuation(odd, "2024-01-02", "7");
  EXPECT_EQ(timeline(), (Points{"2024-01-01=199.50", "2024-01-02=192.50"}));
}

TEST_F(WealthTimelineTest, BadRowsAreSkippedOrCountAsZero) {
  const auto a = db_.add_asset("A");
  const auto b = db_.add_asset("B");
  valuation(a, "2024-01-01", "100");
  valuation(b, "2024-01-01", "10");
  valuation(a, "2024-01-02", "n/a");      // not a number: A counts 0 from here
  valuation(b, "2024-01-03", "99");       // a blob, not text, below: skipped, date absent
  valuation(b, "2024-13-01", "1");        // no calendar date: skipped
  valuation(b, "2024-01-04", "20", "x");  // bad rate: 0
  valuation(b, "2024-01-05", "7");
  valuation(a, "2024-01-05", "1");  // text that is not UTF-8, below: 0
  valuation(a, "2024-01-06", "1");  // a date that is not UTF-8, below: skipped
  ASSERT_TRUE(db_.db().execute_batch(
      "UPDATE asset_snapshots SET amount = X'3939' WHERE snapshot_date = '2024-01-03';"
      "UPDATE asset_snapshots SET amount = CAST(X'31FF' AS TEXT) WHERE amount = '1' AND "
      "snapshot_date = '2024-01-05';"
      "UPDATE asset_snapshots SET snapshot_date = CAST(X'323032342D30312D3036FF' AS TEXT) "
      "WHERE snapshot_date = '2024-01-06';"));
  EXPECT_EQ(timeline(), (Points{"2024-01-01=110", "2024-01-02=10", "2024-01-04=0", "2024-01-05=7"}));
}

TEST_F(WealthTimelineTest, AssetFilter) {
  const auto a = db_.add_asset("A");
  const auto b = db_.add_asset("B");
  valuation(a, "2024-01-01", "1");
  valuation(b, "2024-01-02", "2");
  std::string upper = a.id.to_string();
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  struct Case {
    std::optional<std::vector<std::string>> ids;
    Points expected;
  };
  const Case cases[] = {
      {std::nullopt, {"2024-01-01=1", "2024-01-02=3"}},
      {std::vector<std::string>{}, {}},
      {std::vector<std::string>{"not-a-uuid"}, {}},
      {std::vector<std::string>{upper, "junk"}, {"2024-01-01=1"}},
      {std::vector<std::string>{b.id.to_string()}, {"2024-01-02=2"}},
  };
  for (const auto& c : cases) EXPECT_EQ(timeline(c.ids), c.expected);
}

// Two stored assets whose ids differ only in case are one UUID: the later valuation replaces the earlier.
TEST_F(WealthTimelineTest, AssetsWhoseIdsReadAsOneUuidCarryOneValue) {
  const auto a = db_.add_asset("A");
  const auto other = db_.add_asset("Other");
  std::string upper = a.id.to_string();
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_TRUE(
      db_.db().execute("INSERT INTO assets (id, category_id, name) SELECT ?1, category_id, 'A again' FROM "
                       "assets WHERE id = ?2",
                       {upper, a.id.to_string()}));
  valuation(a, "2024-01-01", "100");
  valuation(other, "2024-01-01", "1");
  ASSERT_TRUE(db_.db().execute(
      "INSERT INTO asset_snapshots (id, asset_id, snapshot_date, amount, currency, exchange_rate) "
      "VALUES (?1, ?2, '2024-01-02', '30', 'CNY', '1')",
      {Uuid::new_v4().to_string(), upper}));
  valuation(a, "2024-01-03", "5");
  EXPECT_EQ(timeline(), (Points{"2024-01-01=101", "2024-01-02=31", "2024-01-03=6"}));
}

TEST_F(WealthTimelineTest, ArchivedAssetsStillCountAndDeletedOnesDoNot) {
  const auto a = db_.add_asset("A");
  const auto gone = db_.add_asset("Gone");
  valuation(a, "2024-01-01", "1");
  valuation(gone, "2024-01-02", "2");
  ASSERT_TRUE(db_.db().execute("UPDATE assets SET status = 'archived' WHERE id = ?1", {a.id.to_string()}));
  ASSERT_TRUE(db_.db().execute("DELETE FROM assets WHERE id = ?1", {gone.id.to_string()}));
  EXPECT_EQ(timeline(), Points{"2024-01-01=1"});
}

TEST_F(WealthTimelineTest, DecimalOverflowIsAnError) {
  const auto a = db_.add_asset("A");
  const auto b = db_.add_asset("B");
  valuation(a, "2024-01-01", "79228162514264337593543950335");
  valuation(b, "2024-01-02", "1");
  auto sum = analytics_service::get_wealth_timeline(db_.db(), std::nullopt);
  ASSERT_FALSE(sum);
  EXPECT_EQ(sum.error().message(), "Net worth on 2024-01-02 is beyond the decimal range");

  valuation(b, "2024-01-03", "2", "79228162514264337593543950335");
  auto product = analytics_service::get_wealth_timeline(db_.db(), std::vector<std::string>{b.id.to_string()});
  ASSERT_FALSE(product);
  EXPECT_EQ(product.error().message(), "Net worth on 2024-01-03 is beyond the decimal range");
}

TEST_F(WealthTimelineTest, AnUnreadableDatabaseIsAnErrorNotAnEmptyTimeline) {
  ASSERT_TRUE(db_.db().execute_batch("DROP TABLE asset_snapshots;"));
  auto points = analytics_service::get_wealth_timeline(db_.db(), std::nullopt);
  ASSERT_FALSE(points);
  EXPECT_NE(points.error().message().find("no such table"), std::string::npos) << points.error().full();
}

TEST(DecimalOrZero, KeepsAParsedValueAndZeroesAFault) {
  EXPECT_EQ(analytics_service::decimal_or_zero(zl::platform::Decimal::parse("1.50")).to_string(), "1.50");
  EXPECT_TRUE(analytics_service::decimal_or_zero(zl::platform::Decimal::parse("abc")).is_zero());
}

// The timeline as first defined: rows in (date text, update time) order, grouped by date, and every
// carried value added afresh on each date.
std::vector<std::string> timeline_summed_afresh(zl::infra::db::Connection& db) {
  std::map<zl::platform::time::Date, std::vector<std::pair<Uuid, zl::platform::Decimal>>> by_date;
  auto rows = zl::infra::test::rows(
      db,
      "SELECT s.asset_id, s.snapshot_date, s.amount, s.exchange_rate, a.nature FROM asset_snapshots s "
      "JOIN assets a ON s.asset_id = a.id ORDER BY s.snapshot_date ASC, s.updated_at ASC");
  for (const auto& row : rows) {
    std::vector<std::string> f;
    std::stringstream in(row);
    for (std::string part; std::getline(in, part, '|');) f.push_back(part);
    const auto value = *dec(f[2]).checked_mul(dec(f[3]));
    by_date[day(f[1])].emplace_back(*Uuid::parse(f[0]), f[4] == "liability" ? -value : value);
  }
  std::map<Uuid, zl::platform::Decimal> carried;
  std::vector<std::string> out;
  for (const auto& [date, entries] : by_date) {
    for (const auto& [id, value] : entries) carried[id] = value;
    zl::platform::Decimal total;
    for (const auto& [id, value] : carried) total = *total.checked_add(value);
    out.push_back(date.to_string() + "=" + total.to_string());
  }
  return out;
}

TEST_F(WealthTimelineTest, RunningTotalsEqualSummingAfreshOnStaggeredDates) {
  std::vector<zl::model::Asset> assets;
  for (int i = 0; i < 12; ++i)
    assets.push_back(
        db_.add_asset("A" + std::to_string(i), "CNY",
                      i % 4 == 0 ? zl::model::AssetNature::Liability : zl::model::AssetNature::Asset));
  const char* amounts[] = {"100", "0.50", "1234.5678", "-3", "0", "99999999.99", "7.000"};
  const char* rates[] = {"1", "7.1", "0.1234", "1.00"};
  std::mt19937 random(3);
  auto written = zl::infra::db::Transaction::begin(db_.db());  // one commit for the whole fixture
  ASSERT_TRUE(written);
  for (std::size_t i = 0; i < assets.size(); ++i) {
    // Each asset on its own rhythm, so most dates hold one asset's valuation.
    for (int d = static_cast<int>(i); d < 300; d += 3 + static_cast<int>(i)) {
      valuation(assets[i], day("2023-01-01").add_days(d).to_string(), amounts[random() % std::size(amounts)],
                rates[random() % std::size(rates)]);
    }
  }
  ASSERT_TRUE(written->commit());
  const auto expected = timeline_summed_afresh(db_.db());
  ASSERT_GT(expected.size(), 200u);
  EXPECT_EQ(timeline(), expected);

  // The same asset and day under a second spelling: the later text in text order wins.
  valuation(assets[1], "2023-02-05", "1");
  valuation(assets[1], "2023-2-5", "2");
  EXPECT_EQ(timeline(), timeline_summed_afresh(db_.db()));
}

// Only an older build could have stored a year before 0 or past 9999: the date reader refuses such a
// day, so its valuations are left out like those of any other date that does not read.
TEST_F(WealthTimelineTest, DaysOutsideTheTextYearsAreLeftOut) {
  const auto a = db_.add_asset("A"), b = db_.add_asset("B");
  valuation(a, "-0712-03-04", "100");
  valuation(b, "+10000-01-01", "5");
  valuation(a, "1999-12-31", "7");
  valuation(b, "0000-01-01", "2");
  EXPECT_EQ(timeline(), (Points{"0000-01-01=2", "1999-12-31=9"}));
}

}  // namespace
}  // namespace zantel_test
