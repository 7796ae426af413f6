// The plain baselines of portfolio_bench give zantel's answers on a small portfolio, so a baseline that
// skipped part of the work would fail here rather than flatter the ratio.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "infra/db/db.h"
#include "infra/repo/snapshot_repo.h"
#include "model/backup_json.h"
#include "model/snapshot_json.h"
#include "plain_ledger.h"
#include "plain_portfolio.h"
#include "plain_timeline.h"
#include "platform/time/clock.h"
#include "portfolio_dataset.h"
#include "read_model/net_worth_history.h"
#include "service/adjustment_session.h"
#include "service/analytics_service.h"
#include "service/data_service.h"
#include "service/portfolio.h"
#include "support/temp_dir.h"
#include "text_sum.h"

namespace {

namespace zl = zantel_lib;

// Both counts return as expected sizes: the timeline must have kPerAsset points and the export
// kAssets assets. Changing either moves the data and the checks together.
constexpr int kAssets = 20;
constexpr int kPerAsset = 300;  // beyond the sparkline's 180 days, with sales among the purchases

// The overview's totals add the values as their shortest texts, as zantel's do.
TEST(TextSum, AddsEachTermAsItsShortestText) {
  struct Case {
    std::vector<double> terms;
    double sum;
  };
  // The vector is the range of the loop, so it lives until the loop ends and the references bound
  // to its cases stay valid throughout.
  for (const auto& [terms, sum] :
       std::vector<Case>{{{1.005, 1.005, 1.005}, 3.015},
                         {{0.1, 0.2}, 0.3},
                         {{10245.775000000001, -0.005}, 10245.770000000001},
                         {{-2.5, 1e-3}, -2.499},
                         {{}, 0},
                         {{1e30, 1}, 1e30 + 1}}) {  // beyond 128 bits: the doubles'
    // Each case starts a new sum, and the case without terms adds nothing, so it checks that an
    // untouched sum reads 0.
    plain::TextSum total;
    for (const double term : terms) total.add(term);
    // The comparison is exact because a tolerance would hide what is tested: 0.1 + 0.2 added as
    // doubles gives 0.30000000000000004, which is not the 0.3 expected here.
    EXPECT_EQ(total.value(), sum) << terms.size() << " terms";
  }
}

// The test framework builds a new fixture for each test, so each has a directory and a filled
// database of its own, and the tests that change rows cannot disturb the others. The dataset is
// kept because the position test derives its new valuations from it.
class PortfolioBaselines : public ::testing::Test {
 protected:
  void SetUp() override { dataset_ = bench::fill_portfolio(path(), kAssets, kPerAsset); }
  std::filesystem::path path() const { return dir_.path() / "portfolio.db"; }

  zantel_test::TempDir dir_;
  bench::PortfolioDataset dataset_;
};

// Both sides read the same file through separate connections. Sums of money are compared to within
// a few units in the last place of a double, rates of return within 1e-4.
TEST_F(PortfolioBaselines, OverviewTotalsHoldingsAndSparklines) {
  auto connection = zl::infra::db::open_connection(path());
  ASSERT_TRUE(connection);
  const auto ours = zl::service::portfolio::compute_portfolio_overview(*connection, 14);
  ASSERT_TRUE(ours) << ours.error().full();
  plain::Db db(path().string());
  const auto theirs = plain::overview(db);

  EXPECT_DOUBLE_EQ(ours->summary.total_assets, theirs.total_assets);
  EXPECT_DOUBLE_EQ(ours->summary.total_liabilities, theirs.total_liabilities);
  EXPECT_DOUBLE_EQ(ours->summary.net_worth, theirs.net_worth);
  // The optional has to be asserted before the next line dereferences it.
  ASSERT_TRUE(ours->summary.overall_xirr);
  EXPECT_NEAR(*ours->summary.overall_xirr, theirs.overall_xirr, 1e-4);
  // Agreement at zero would prove nothing about the rate, so the dataset must give one that is not
  // zero.
  EXPECT_NE(theirs.overall_xirr, 0);

  // Equal sizes are asserted first because the loop below also indexes the baseline's holdings by
  // our positions.
  ASSERT_EQ(ours->holdings.size(), theirs.holdings.size());
  // Pairing by id compares each holding with its own counterpart even if the two lists are ordered
  // differently. An id the baseline lacks makes at() throw, which fails the test.
  std::map<std::string, plain::Holding> by_id;
  for (const auto& h : theirs.holdings) by_id[h.id] = h;
  for (std::size_t i = 0; i < ours->holdings.size(); ++i) {
    const auto& h = ours->holdings[i];
    SCOPED_TRACE(h.id);
    const auto& p = by_id.at(h.id);
    EXPECT_DOUBLE_EQ(h.base_market_value, p.base_market_value);
    // Order is checked through the values at equal positions, so two holdings of equal value may
    // stand in either order.
    EXPECT_DOUBLE_EQ(h.base_market_value, theirs.holdings[i].base_market_value);  // the same order
    // Both sides must agree on whether a rate exists at all. Asserting it here means that the
    // baseline's optional holds a value wherever ours does in the branch below.
    ASSERT_EQ(h.xirr.has_value(), p.xirr.has_value());
    if (h.xirr) {
      EXPECT_NEAR(*h.xirr, *p.xirr, 1e-4);
    }
    EXPECT_EQ(h.latest_snapshot_date, p.latest_snapshot_date);
  }

  std::size_t points = 0;
  for (const auto& card : ours->institutions) {
    SCOPED_TRACE(card.name);
    const auto& line = theirs.sparklines.at(card.id);
    ASSERT_EQ(card.sparkline.size(), line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
      EXPECT_EQ(card.sparkline[i].date, line[i].date);
      // The tolerance admits a difference of 0.01 between the two but not one of 0.02.
      EXPECT_NEAR(card.sparkline[i].net_worth, line[i].net_worth, 0.011);
    }
    points += line.size();
  }
  // Empty sparklines would match each other and pass the loop above, so the points of all the
  // cards together must come to at least 24.
  EXPECT_GE(points, 2u * 12);  // a point a week for about 13 weeks
}

// As written, and with one valuation stored after the rest though it is an asset's oldest, as a backdated
// entry is: the baseline's one pass in stored order must notice and read in date order instead.
TEST_F(PortfolioBaselines, TimelinePoints) {
  // Both passes use the same database file, so the unchanged pass has to run first: the move made
  // for the second is not taken back.
  for (const bool backdated : {false, true}) {
    SCOPED_TRACE(backdated ? "backdated" : "as written");
    auto connection = zl::infra::db::open_connection(path());
    ASSERT_TRUE(connection);
    if (backdated) {
      // A temporary table is visible only to the connection that made it, so the three statements
      // must run on this one. The copy does not carry the rowid along, which lets the row get a
      // new one, after the rest, when it is inserted again.
      ASSERT_TRUE(connection->execute(
          "CREATE TEMP TABLE moved AS SELECT * FROM asset_snapshots WHERE rowid = (SELECT MIN(rowid) FROM "
          "asset_snapshots)"));
      // Nothing has changed the table since the copy, so MIN(rowid) finds the same row. Without
      // the deletion the valuation would be stored twice.
      ASSERT_TRUE(connection->execute(
          "DELETE FROM asset_snapshots WHERE rowid = (SELECT MIN(rowid) FROM asset_snapshots)"));
      ASSERT_TRUE(connection->execute("INSERT INTO asset_snapshots SELECT * FROM moved"));
    }
    const auto ours = zl::service::analytics_service::get_wealth_timeline(*connection, std::nullopt);
    ASSERT_TRUE(ours) << ours.error().full();
    plain::Db db(path().string());
    const auto theirs = plain::timeline(db);
    ASSERT_EQ(ours->size(), theirs.size());
    // There is one point for each date, not for each valuation: 20 assets with 300 valuations each
    // give 300 points, not 6,000.
    ASSERT_EQ(theirs.size(), static_cast<std::size_t>(kPerAsset));
    for (std::size_t i = 0; i < theirs.size(); ++i) {
      EXPECT_EQ((*ours)[i].date.to_string(), theirs[i].date);
      const double total = (*ours)[i].total_amount.to_double();
      // The tolerance grows with the total: 1e-9 of 1,000,000 allows a difference of 0.001.
      EXPECT_NEAR(total, theirs[i].total, 1e-9 * std::abs(total));
    }
  }
}

// The monthly net worth over a range that starts inside the history and ends before its last day.
TEST_F(PortfolioBaselines, MonthlyNetWorthOverARange) {
  auto connection = zl::infra::db::open_connection(path());
  ASSERT_TRUE(connection);
  const auto today = zl::platform::time::today_local();
  // Both ends are counted from today, so the range keeps its place in the history whenever the
  // test runs.
  const std::string from = today.add_days(-200).to_string(), to = today.add_days(-20).to_string();
  const auto ours = zl::read_model::get_net_worth_history(*connection, from, to, "monthly", std::nullopt);
  ASSERT_TRUE(ours) << ours.error().full();
  plain::Db db(path().string());
  const auto theirs = plain::monthly_net_worth(db, from, to);
  ASSERT_EQ(ours->size(), theirs.size());
  // The range is 180 days long and five calendar months hold at most 153, so it touches at least
  // six months on whatever day the test runs.
  EXPECT_GE(theirs.size(), 6u);
  for (std::size_t i = 0; i < theirs.size(); ++i) {
    SCOPED_TRACE(theirs[i].date);
    EXPECT_EQ((*ours)[i].date, theirs[i].date);
    EXPECT_NEAR((*ours)[i].total_assets, theirs[i].total_assets, 0.011);
    EXPECT_NEAR((*ours)[i].total_liabilities, theirs[i].total_liabilities, 0.011);
    EXPECT_NEAR((*ours)[i].net_worth, theirs[i].net_worth, 0.011);
  }
  // The first month must carry a liability, or the comparison of liabilities could pass there on
  // two zeros.
  EXPECT_NE(theirs.front().total_liabilities, 0);
}

// The ledger's text byte for byte, a note that needs escapes among its valuations; the export's
// valuations as the ledger's, and the rest of the document as many records.
TEST_F(PortfolioBaselines, LedgerAndExportTexts) {
  auto connection = zl::infra::db::open_connection(path());
  ASSERT_TRUE(connection);
  // The note holds quotes, a newline, control character 1, a backslash and a dash of three UTF-8
  // bytes. It is stored before either side reads, so both writers meet it.
  ASSERT_TRUE(connection->execute("UPDATE asset_snapshots SET note = ?1 WHERE rowid = 7",
                                  {std::string("said \"hold\"\n\x01\\ then \xe2\x80\x94")}));
  const auto all = zl::infra::repo::snapshot_repo::get_all_asset_snapshots(*connection);
  ASSERT_TRUE(all) << all.error().full();
  plain::Db db(path().string());
  EXPECT_EQ(plain::ledger(db), zl::platform::json::to_text(*all));

  const auto document = zl::service::data_service::build_backup(path());
  ASSERT_TRUE(document) << document.error().full();
  const auto ours = nlohmann::json::parse(zl::platform::json::to_text(*document));
  // The baseline is given our version and timestamp, since two exports made one after the other
  // would otherwise carry different times. Comparing parsed documents leaves the order of members
  // out of account, unlike the ledger's comparison above.
  const auto theirs = nlohmann::json::parse(plain::backup(db, document->version, document->timestamp));
  for (const char* key : {"version", "timestamp", "base_currency", "snapshots"})
    EXPECT_EQ(ours[key], theirs[key]) << key;
  for (const char* key : {"institutions", "categories", "assets", "life_events"})
    EXPECT_EQ(ours[key].size(), theirs[key].size()) << key;
  // Equal sizes would also hold for two empty arrays, so the number of assets is fixed as well.
  EXPECT_EQ(theirs["assets"].size(), static_cast<std::size_t>(kAssets));
}

// The same valuations are written twice, by the service into the original and by the baseline into
// a copy. One reader then reads both databases, so a difference can only come from the writes.
TEST_F(PortfolioBaselines, PositionsAfterAWrite) {
  const auto copy = dir_.path() / "copy.db";
  // The copy has to be taken before either side writes, so that both start from the same rows.
  std::filesystem::copy_file(path(), copy);
  const auto texts = bench::todays_valuations(dataset_);
  std::vector<zl::service::snapshot_service::Valuation> valuations;
  for (const auto& v : texts)
    valuations.push_back(*zl::service::snapshot_service::parse_valuation(
        {v.asset_id, v.date, v.quantity, v.unit_price, v.currency, v.exchange_rate, std::nullopt}));
  {
    // The block closes the service's connection before the positions are read back.
    auto connection = zl::infra::db::open_connection(path());
    ASSERT_TRUE(connection);
    ASSERT_TRUE(
        zl::service::snapshot_service::submit_adjustment_session(*connection, valuations, std::nullopt));
  }
  plain::Db db(copy.string());
  // Read from the copy before its write, these positions stand for the earlier state of both
  // databases.
  const auto before = plain::read_positions(db);
  plain::write_valuations(db, texts);
  plain::Db written(path().string());
  const auto ours = plain::read_positions(written);
  const auto theirs = plain::read_positions(db);
  ASSERT_EQ(ours.size(), theirs.size());
  for (std::size_t i = 0; i < ours.size(); ++i) {
    const auto &a = ours[i], &b = theirs[i];
    SCOPED_TRACE(a.id);
    EXPECT_NE(a.market_value, before[i].market_value);  // the write moved every position
    EXPECT_EQ(a.status, b.status);
    // The first element names the type and the braced ones after it take that type, so a member
    // added here must have the same type as the others.
    for (const auto& [x, y] : {std::pair{a.quantity, b.quantity},
                               {a.unit_price, b.unit_price},
                               {a.market_value, b.market_value},
                               {a.cost_basis, b.cost_basis},
                               {a.realized_pnl, b.realized_pnl},
                               {a.invested, b.invested},
                               {a.withdrawn, b.withdrawn}})
      EXPECT_DOUBLE_EQ(x, y);
    EXPECT_EQ(a.last_snapshot_value, b.last_snapshot_value);
    EXPECT_EQ(a.last_snapshot_time, b.last_snapshot_time);
    EXPECT_EQ(a.latest_snapshot_time, b.latest_snapshot_time);
  }
}

}  // namespace
