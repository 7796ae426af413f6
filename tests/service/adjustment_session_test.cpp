/*
 * Checks that a batch of valuations with an optional transaction is read from texts and then
 * stored all together or not at all. Reading comes first and needs no database:
 * read_adjustment_session gives parsed valuations and a transaction, or the first fault it meets.
 * The storing tests hand that result to submit_adjustment_session on a PortfolioDb and look at the
 * rows left behind. The last test feeds one generated session to two databases, as a batch and
 * valuation by valuation, and compares them.
 */
#include "service/adjustment_session.h"

#include <gtest/gtest.h>

#include <random>

#include "infra/db/transaction.h"
#include "infra/repo/asset_repo.h"
#include "platform/log/log_capture.h"
#include "service/portfolio_db.h"

namespace zantel_test {
namespace {

using zl::model::TransactionEntryInput;
using zl::model::TransactionInput;
using zl::model::UpsertSnapshotInput;
namespace snapshot_service = zl::service::snapshot_service;
using zl::model::TransactionType;

// A well-formed UUID for the reading tests, where no asset has to exist behind it.
constexpr const char* kId = "67e55044-10b1-426f-9247-bb680e5fe0c8";

// The defaults make a valuation of 10 x 2.5 = 25 USD at rate 7.1, so a test spells out only what
// it is about. The fields are filled by position and must stay in the struct's order.
UpsertSnapshotInput input(std::string asset_id, std::string date = "2024-05-31", std::string quantity = "10",
                          std::string price = "2.5") {
  return {std::move(asset_id), std::move(date), std::move(quantity), std::move(price), "USD", "7.1",
          std::nullopt};
}

// Anything but the four exact texts becomes Adjustment without an error: another case, a leading
// blank, an unknown word or an empty text.
TEST(TransactionType, OnlyTheExactTextsSelectAKind) {
  const std::pair<const char*, TransactionType> cases[] = {
      {"transfer", TransactionType::Transfer},   {"income", TransactionType::Income},
      {"expense", TransactionType::Expense},     {"adjustment", TransactionType::Adjustment},
      {"", TransactionType::Adjustment},         {"Transfer", TransactionType::Adjustment},
      {"INCOME", TransactionType::Adjustment},   {"refund", TransactionType::Adjustment},
      {" expense", TransactionType::Adjustment},
  };
  for (const auto& [text, kind] : cases)
    EXPECT_EQ(snapshot_service::parse_transaction_type(text), kind) << text;
}

TEST(ReadAdjustmentSession, StopsAtTheFirstFault) {
  // Valid in itself, so in the cases that use it the error has to come from the valuation.
  const TransactionInput good_tx{"2024-05-31", "transfer", std::nullopt, {{kId, "-5", "USD", "source"}}};
  struct Case {
    std::vector<UpsertSnapshotInput> snapshots;
    std::optional<TransactionInput> tx;
    const char* error;
  };
  // The cases follow the order of reading: valuations, the transaction's date, then its entries.
  // The first has two good valuations before the bad date, so later elements are checked too, and
  // the repeated valuation is no fault. In the third, quantity and price are each readable and
  // only their product overflows. The entries' errors carry no prefix saying which field was at
  // fault.
  const Case cases[] = {
      {{input(kId), input(kId), input(kId, "2024-02-30")},
       std::nullopt,
       "Invalid date: input is out of range"},
      {{input(kId, "2024-05-31", "1e3")}, good_tx, "Invalid quantity: Invalid decimal: unknown character"},
      {{input(kId, "2024-05-31", "79228162514264337593543950335", "10")},
       good_tx,
       "Invalid amount: 79228162514264337593543950335 × 10 is beyond the decimal range"},
      {{input(kId)},
       TransactionInput{"31/05/2024", "transfer", std::nullopt, {}},
       "Invalid tx date: input contains invalid characters"},
      {{},
       TransactionInput{"2024-05-31", "transfer", std::nullopt, {{"123", "1", "USD", "source"}}},
       "invalid length: expected length 32 for simple format, found 3"},
      {{},
       TransactionInput{"2024-05-31", "transfer", std::nullopt, {{kId, "1.2.3", "USD", "source"}}},
       "Invalid decimal: two decimal points"},
  };
  for (const auto& c : cases) {
    auto read = snapshot_service::read_adjustment_session(c.snapshots, c.tx);
    ASSERT_FALSE(read) << c.error;
    EXPECT_EQ(read.error().message(), c.error);
  }
}

TEST(ReadAdjustmentSession, BuildsTheTransaction) {
  // The two entries differ in the spelling of their direction: only the exact "source" reads as
  // Source, and "Source" falls to Destination.
  const TransactionInput tx{
      "2024-05-31", "income", "salary", {{kId, "-5.50", "USD", "source"}, {kId, "5.50", "USD", "Source"}}};
  auto read = snapshot_service::read_adjustment_session({input(kId)}, tx);
  ASSERT_TRUE(read) << read.error().full();
  ASSERT_EQ(read->valuations.size(), 1u);
  ASSERT_TRUE(read->transaction);
  const auto& t = *read->transaction;
  // The input carries no id, so reading has to make one, and each entry must refer to that same
  // id.
  EXPECT_FALSE(t.id.is_nil());
  EXPECT_EQ(t.transaction_type, TransactionType::Income);
  EXPECT_EQ(t.description, "salary");
  ASSERT_EQ(t.entries.size(), 2u);
  EXPECT_EQ(t.entries[0].transaction_id, t.id);
  EXPECT_EQ(t.entries[0].delta_amount.to_string(), "-5.50");
  EXPECT_EQ(t.entries[0].direction, zl::model::EntryDirection::Source);
  EXPECT_EQ(t.entries[1].direction, zl::model::EntryDirection::Destination);
}

class AdjustmentSessionTest : public ::testing::Test {
 protected:
  // Runs both halves as a caller would. A fault in reading returns before the database is touched,
  // so tests of rollback need input that reads well and fails only when stored.
  zl::platform::Result<void> submit(const std::vector<UpsertSnapshotInput>& snapshots,
                                    const std::optional<TransactionInput>& tx) {
    auto session = snapshot_service::read_adjustment_session(snapshots, tx);
    // The two results hold different value types, so the error is wrapped anew instead of
    // returning session itself.
    if (!session) return std::unexpected(session.error());
    return snapshot_service::submit_adjustment_session(db_.db(), session->valuations, session->transaction);
  }
  // The number comes back as text, hence comparisons with "0". A table name cannot be a bound
  // parameter, so it is joined into the statement.
  std::string count(std::string_view table) {
    return db_.scalar("SELECT COUNT(*) FROM " + std::string(table));
  }

  PortfolioDb db_;
};

TEST_F(AdjustmentSessionTest, StoresValuationsPositionsAndTheTransaction) {
  const auto a = db_.add_asset("A");
  const auto b = db_.add_asset("B");
  const std::string ia = a.id.to_string();
  const std::string ib = b.id.to_string();
  // "Income" and "source " are near misses on purpose: they are stored as adjustment and
  // destination.
  const TransactionInput tx{
      "2024-05-31", "Income", std::nullopt, {{ia, "-25", "USD", "source"}, {ib, "25.0", "USD", "source "}}};
  // Asset a is valued twice on one date, with b in between. The later valuation replaces the
  // earlier, leaving one row of 6 x 2.5 = 15.0, and the position must follow it with quantity 6.
  // Asset b takes the defaults and is worth 25.
  auto done = submit({input(ia, "2024-05-31", "4"), input(ib), input(ia, "2024-05-31", "6")}, tx);
  ASSERT_TRUE(done) << done.error().full();

  EXPECT_EQ(db_.rows("SELECT quantity, amount FROM asset_snapshots WHERE asset_id = '" + ia + "'"),
            std::vector<std::string>{"6|15.0"});
  EXPECT_EQ(db_.stored(a.id).current_quantity, 6);
  EXPECT_EQ(db_.stored(b.id).current_market_value, 25);
  EXPECT_EQ(db_.rows("SELECT date, transaction_type, description, created_at FROM transactions"),
            std::vector<std::string>{"2024-05-31|adjustment|NULL|NULL"});
  EXPECT_EQ(
      db_.rows("SELECT asset_id, delta_amount, direction FROM transaction_entries ORDER BY delta_amount"),
      (std::vector<std::string>{ia + "|-25|source", ib + "|25.0|destination"}));
}

TEST_F(AdjustmentSessionTest, AnEmptySessionWritesNothingAndSucceeds) {
  // The capture has to exist before the call whose message it is to hold.
  zl::platform::log::Capture log;
  ASSERT_TRUE(submit({}, std::nullopt));
  EXPECT_TRUE(log.contains("Service: Submitting adjustment session for 0 assets"));
  EXPECT_EQ(count("asset_snapshots"), "0");
  EXPECT_EQ(count("transactions"), "0");
}

TEST_F(AdjustmentSessionTest, AFailureLeavesNothingWritten) {
  const auto a = db_.add_asset("A");
  const std::string ia = a.id.to_string();
  const std::string unknown = zl::platform::uuid::Uuid::new_v4().to_string();
  struct Case {
    const char* name;
    std::vector<UpsertSnapshotInput> snapshots;
    std::optional<TransactionInput> tx;
    std::string error;
  };
  // Each case starts with a good valuation of asset a, so there is work to undo by the time the
  // later step fails. The second case shows that one transaction cannot hold two entries for the
  // same asset, even with different amounts.
  const Case cases[] = {
      {"valuation of an unknown asset",
       {input(ia), input(unknown)},
       std::nullopt,
       "Failed to upsert snapshot for asset " + unknown},
      {"two entries for one asset",
       {input(ia)},
       TransactionInput{
           "2024-05-31", "transfer", std::nullopt, {{ia, "1", "USD", "source"}, {ia, "2", "USD", ""}}},
       "Failed to create transaction"},
      {"entry of an unknown asset",
       {input(ia)},
       TransactionInput{"2024-05-31", "transfer", std::nullopt, {{unknown, "1", "USD", "source"}}},
       "Failed to create transaction"},
  };
  // The cases share one database, so anything left behind by one would also show in the counts of
  // the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto failed = submit(c.snapshots, c.tx);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message(), c.error);
    EXPECT_EQ(count("asset_snapshots"), "0");
    EXPECT_EQ(count("transactions"), "0");
    EXPECT_EQ(count("transaction_entries"), "0");
    // The position is checked besides the row counts, because it lives on the asset's own row,
    // which exists either way.
    EXPECT_EQ(db_.stored(a.id).current_quantity, 0);
    // Back in autocommit means the failed session's transaction was ended and not left open for
    // the next case to run into.
    EXPECT_TRUE(db_.db().is_autocommit());
  }
}

TEST_F(AdjustmentSessionTest, CreateTransactionNamesTheFailingStepAndKeepsNothing) {
  const auto a = db_.add_asset("A");
  zl::model::Transaction tx;
  tx.id = zl::platform::uuid::Uuid::new_v4();
  tx.date = day("2024-05-31");
  // The first entry is good and the second names no asset, so the failure comes after the
  // transaction's row and one entry have gone in; both must be undone.
  tx.entries.push_back({tx.id, a.id, dec("1"), "USD", {}});
  tx.entries.push_back({tx.id, zl::platform::uuid::Uuid::new_v4(), dec("1"), "USD", {}});
  auto failed = snapshot_service::create_transaction(db_.db(), tx);
  ASSERT_FALSE(failed);
  // Called directly, the function names the entry step. Through submit_adjustment_session an entry
  // of an unknown asset is reported as "Failed to create transaction".
  EXPECT_EQ(failed.error().message(), "Failed to create transaction entry");
  EXPECT_EQ(count("transactions"), "0");
  EXPECT_EQ(count("transaction_entries"), "0");

  // Without the bad entry the same id is accepted, which also shows that the first attempt left no
  // row holding it. The repeat then fails at the transaction's own row, so its message differs,
  // and the one stored entry stays single.
  tx.entries.pop_back();
  ASSERT_TRUE(snapshot_service::create_transaction(db_.db(), tx));
  auto duplicate = snapshot_service::create_transaction(db_.db(), tx);
  ASSERT_FALSE(duplicate);
  EXPECT_EQ(duplicate.error().message(), "Failed to create transaction");
  EXPECT_EQ(count("transaction_entries"), "1");
}

// A generated session: buys, sales down to nothing and back, changes below the threshold, several
// valuations of one asset on one date, dates out of order, and a hidden asset. Recomputing each asset
// once at the end must leave exactly the rows that recomputing after every valuation leaves.
TEST_F(AdjustmentSessionTest, OneRecomputationPerAssetEqualsOneAfterEachValuation) {
  // Takes the valuations one at a time, while db_ takes them as a single session.
  PortfolioDb each;
  std::vector<zl::model::Asset> assets;
  for (int i = 0; i < 5; ++i) {
    zl::model::Asset asset;
    asset.id = zl::platform::uuid::Uuid::new_v4();
    asset.name = "Asset " + std::to_string(i);
    asset.currency = "USD";
    asset.status = i == 4 ? zl::model::AssetStatus::Hidden : zl::model::AssetStatus::Active;
    // Both databases get the same asset ids, or their rows could not be compared. The category
    // belongs to each database, so it is set anew for each and left out of the comparison.
    for (PortfolioDb* db : {&db_, &each}) {
      asset.category_id = db->category().id;
      ASSERT_TRUE(zl::infra::repo::asset_repo::create_asset(db->db(), asset));
    }
    assets.push_back(asset);
  }
  // Zero and near-zero quantities sell a holding off, and steps such as 10 to 10.00005 change it
  // by very little.
  const char* quantities[] = {"0", "0.00005", "1", "2.5", "10", "10.00005", "3", "0.00001"};
  const char* prices[] = {"1.25", "100", "99.5", "0.333", "7"};
  // The fixed seed gives a build the same session on each run, so a failure can be repeated.
  std::mt19937 random(12);
  std::vector<UpsertSnapshotInput> session;
  // 400 valuations fall on 5 assets x 40 dates = 200 places, so some must land on a place already
  // taken and replace what is there. The dates run from 2024-01-01 to 2024-02-09 in no order.
  for (int i = 0; i < 400; ++i) {
    const auto date = day("2024-01-01").add_days(static_cast<std::int64_t>(random() % 40));
    session.push_back(input(assets[random() % assets.size()].id.to_string(), date.to_string(),
                            quantities[random() % std::size(quantities)],
                            prices[random() % std::size(prices)]));
  }
  ASSERT_TRUE(submit(session, std::nullopt));
  auto written = zl::infra::db::Transaction::begin(each.db());  // one commit, each valuation its own step
  ASSERT_TRUE(written);
  for (const auto& v : session) {
    // Parsed from the same texts the batch was read from, so both databases start from equal
    // values.
    auto parsed = snapshot_service::parse_valuation(v);
    ASSERT_TRUE(parsed);
    ASSERT_TRUE(snapshot_service::upsert_snapshot(each.db(), parsed->asset_id, parsed->snapshot_date,
                                                  parsed->quantity, parsed->unit_price, parsed->currency,
                                                  parsed->exchange_rate, parsed->note));
  }
  ASSERT_TRUE(written->commit());
  const std::string positions =
      "SELECT id, current_quantity, current_unit_price, current_market_value, status, adjusted_cost_basis, "
      "last_snapshot_value, last_snapshot_time, latest_snapshot_time, realized_pnl, cumulative_invested, "
      "cumulative_withdrawn FROM assets ORDER BY id";
  // Row ids and time stamps are left out, since the two databases need not agree on them. Sorting
  // by asset and date lines the rows up whatever order they were written in.
  const std::string valuations =
      "SELECT asset_id, snapshot_date, quantity, unit_price, amount, currency, exchange_rate, note "
      "FROM asset_snapshots ORDER BY asset_id, snapshot_date";
  EXPECT_EQ(db_.rows(positions), each.rows(positions));
  EXPECT_EQ(db_.rows(valuations), each.rows(valuations));
  // The assets were created as Active or Hidden only, so a third status can come only from the
  // recomputation. This keeps the comparison above from passing on a session where no status ever
  // changed.
  EXPECT_EQ(db_.scalar("SELECT COUNT(DISTINCT status) FROM assets"), "3");  // the walk reached every status
}

}  // namespace
}  // namespace zantel_test
