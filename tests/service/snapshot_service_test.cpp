/*
 * What an asset's position becomes after its valuations are stored, changed or deleted is checked
 * here on a real database. Most tests store through value(), which calls upsert_snapshot, and then
 * read the asset back with db_.stored() to compare cost basis, invested, withdrawn and current
 * figures. The position is derived from the stored valuations in date order, so the order of the
 * calls does not matter. Tests that insert or delete rows by another way call
 * recompute_asset_position themselves before they look. The last test checks parse_valuation
 * alone, without a database.
 */
#include "service/snapshot_service.h"

#include <gtest/gtest.h>

#include "infra/db/transaction.h"
#include "infra/repo/snapshot_repo.h"
#include "service/portfolio_db.h"

namespace zantel_test {
namespace {

using zl::model::AssetStatus;
using zl::platform::uuid::Uuid;
namespace snapshot_service = zl::service::snapshot_service;

// GoogleTest builds a new object of this class for each TEST_F, so each test works on its own db_.
class SnapshotServiceTest : public ::testing::Test {
 protected:
  // Stores one valuation in CNY without a note and hands back the stored row or the service's
  // error. Numbers are passed as text so that their scale is kept, "15.50" with two places. A
  // second call for the same asset and date replaces the first valuation.
  zl::platform::Result<zl::model::AssetSnapshot> value(const Uuid& asset, std::string_view date,
                                                       std::string_view quantity, std::string_view price,
                                                       std::string_view rate = "1") {
    return snapshot_service::upsert_snapshot(db_.db(), asset, day(date), dec(quantity), dec(price), "CNY",
                                             dec(rate), std::nullopt);
  }
  // Writes the status past the service to set up a starting state. The ASSERT leaves just this
  // helper when it fails: the failure is recorded, but the calling test goes on.
  void set_status(const Uuid& asset, std::string_view status) {
    ASSERT_TRUE(db_.db().execute("UPDATE assets SET status = ?1 WHERE id = ?2", {status, asset.to_string()}));
  }

  PortfolioDb db_;
};

TEST_F(SnapshotServiceTest, WalkThroughBuyAndPartialSale) {
  const auto fund = db_.add_asset("Fund");
  ASSERT_TRUE(value(fund.id, "2024-01-01", "10", "100"));
  ASSERT_TRUE(value(fund.id, "2024-02-01", "15", "120"));
  ASSERT_TRUE(value(fund.id, "2024-03-01", "5", "130"));

  // 1000 paid for 10 units, 600 for 5 more: 1600 for 15. Selling 10 at 130 takes out 1300; the 5
  // kept carry a third of the 1600 (533.33), the 10 sold cost 1066.67, so 233.33 is realised.
  const auto a = db_.stored(fund.id);
  // 1600 × 5 / 15 has no finite decimal form, so this and the realised gain are compared with a
  // tolerance.
  EXPECT_NEAR(a.adjusted_cost_basis, 533.333333, 1e-6);
  EXPECT_DOUBLE_EQ(a.cumulative_invested, 1600);
  EXPECT_DOUBLE_EQ(a.cumulative_withdrawn, 1300);
  EXPECT_NEAR(a.realized_pnl, 233.333333, 1e-6);
  EXPECT_EQ(a.current_quantity, 5);
  EXPECT_EQ(a.current_unit_price, 130);
  EXPECT_EQ(a.current_market_value, 650);
  // The last_snapshot fields describe the valuation before the newest one, 15 × 120 = 1800 on 1
  // February, while latest_snapshot_time is the date of the newest.
  EXPECT_EQ(a.last_snapshot_value, 1800);
  EXPECT_EQ(a.last_snapshot_time, "2024-02-01");
  EXPECT_EQ(a.latest_snapshot_time, "2024-03-01");
  EXPECT_EQ(a.status, AssetStatus::Active);
  EXPECT_EQ(a.name, "Fund");
}

// The valuations of the walk-through again, with the newest stored first. Walked in the order of
// storing they would end at 15 × 120 = 1800 and never show a fall in quantity; by date they end at
// 5 × 130 = 650 with 10 × 130 = 1300 withdrawn.
TEST_F(SnapshotServiceTest, ValuationsOutOfDateOrderAreWalkedOldestFirst) {
  const auto fund = db_.add_asset("Fund");
  ASSERT_TRUE(value(fund.id, "2024-03-01", "5", "130"));
  ASSERT_TRUE(value(fund.id, "2024-01-01", "10", "100"));
  ASSERT_TRUE(value(fund.id, "2024-02-01", "15", "120"));
  const auto a = db_.stored(fund.id);
  EXPECT_EQ(a.current_market_value, 650);
  EXPECT_DOUBLE_EQ(a.cumulative_withdrawn, 1300);
}

// Rows written by other hands: dates in a form whose text order is not the calendar's, and a quantity
// that is no number, which counts as 0 rather than failing the recomputation.
TEST_F(SnapshotServiceTest, StoredRowsOfOtherFormsAreWalkedInCalendarOrder) {
  const auto fund = db_.add_asset("Fund");
  const auto cash = db_.add_asset("Cash");
  // Inserts past the service, so neither the date nor the quantity is checked. The amount is '0'
  // in each row, which means that the values expected below have to come from quantity times unit
  // price.
  const auto insert = [&](const Uuid& asset, std::string_view date, std::string_view quantity,
                          std::string_view price) {
    ASSERT_TRUE(db_.db().execute(
        "INSERT INTO asset_snapshots (id, asset_id, snapshot_date, quantity, unit_price, amount, currency, "
        "exchange_rate) VALUES (?1, ?2, ?3, ?4, ?5, '0', 'CNY', '1')",
        {Uuid::new_v4().to_string(), asset.to_string(), date, quantity, price}));
  };
  insert(fund.id, "2024-03-01", "5", "130");
  insert(fund.id, "2024-1-1", "10", "100");  // after "2024-03-01" as a text, before it as a date
  insert(fund.id, "2024-02-01", "15", "120");
  insert(cash.id, "2024-01-01", "abc", "100");
  insert(cash.id, "2024-02-01", "10", "100");
  // The direct inserts did not go through upsert_snapshot, so the positions are brought up to date
  // here.
  ASSERT_TRUE(snapshot_service::recompute_asset_position(db_.db(), fund.id));
  ASSERT_TRUE(snapshot_service::recompute_asset_position(db_.db(), cash.id));

  const auto a = db_.stored(fund.id);
  EXPECT_EQ(a.current_market_value, 650);
  EXPECT_DOUBLE_EQ(a.cumulative_withdrawn, 1300);
  EXPECT_NEAR(a.realized_pnl, 233.333333, 1e-6);
  EXPECT_EQ(a.last_snapshot_time, "2024-02-01");
  EXPECT_EQ(a.latest_snapshot_time, "2024-03-01");
  const auto c = db_.stored(cash.id);
  EXPECT_EQ(c.current_market_value, 1000);
  EXPECT_DOUBLE_EQ(c.cumulative_invested, 1000);
  // The "abc" row counts as a holding of 0, so the second row is a purchase of 10 at 100. The
  // previous valuation still exists with the value 0, which is not the same as having none.
  EXPECT_EQ(c.last_snapshot_value, 0);
}

// Each case stores two valuations a day apart. In the last one, 2 units at 10 set cost basis and
// invested to 20; the fall to 1 takes out 10 and leaves half of the cost, 10, while invested stays
// at 20. In the third, 0.00005 × 10 = 0.0005 is booked by the first valuation, and the tiny fall
// leaves it standing.
TEST_F(SnapshotServiceTest, QuantityThresholds) {
  struct Case {
    const char* first;
    const char* second;
    double cost_basis;
    double invested;
    double withdrawn;
  };
  // Unit price 10 throughout; the first valuation sets cost basis and invested to its value.
  const Case cases[] = {
      {"1", "1.00005", 10, 10, 0},          // |dq| not above 0.0001: only the current fields move
      {"0", "-2", 0, 0, 0},                 // a fall from no holding clears the cost basis, nothing withdrawn
      {"0.00005", "0", 0.0005, 0.0005, 0},  // a fall of 0.00005 changes nothing
      {"2", "1", 10, 20, 10},               // a sale out of a holding
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " -> " + c.second);
    // A new asset for each case, since a position is built from the valuations its asset has.
    const auto asset = db_.add_asset(std::string("A") + c.first + c.second);
    ASSERT_TRUE(value(asset.id, "2024-01-01", c.first, "10"));
    ASSERT_TRUE(value(asset.id, "2024-01-02", c.second, "10"));
    const auto a = db_.stored(asset.id);
    EXPECT_DOUBLE_EQ(a.adjusted_cost_basis, c.cost_basis);
    EXPECT_DOUBLE_EQ(a.cumulative_invested, c.invested);
    EXPECT_DOUBLE_EQ(a.cumulative_withdrawn, c.withdrawn);
    // The current quantity follows the newest valuation even where the change is too small to move
    // the totals: 1.00005 in the first case.
    EXPECT_DOUBLE_EQ(a.current_quantity, std::stod(c.second));
  }
}

// A remainder of 0.00001 still counts as empty and turns an active asset into an archived one,
// while 0.00002 does not. A hidden asset stays hidden at 0, and a holding of 3 makes an archived
// one active again.
TEST_F(SnapshotServiceTest, EmptiedAssetsAreArchivedAndRevivedByANewHolding) {
  struct Case {
    const char* final_quantity;
    const char* status_before;
    AssetStatus after;
  };
  const Case cases[] = {
      {"0.00001", "active", AssetStatus::Archived}, {"0.00002", "active", AssetStatus::Active},
      {"0", "hidden", AssetStatus::Hidden},         {"3", "archived", AssetStatus::Active},
      {"0", "archived", AssetStatus::Archived},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.status_before) + " " + c.final_quantity);
    const auto asset = db_.add_asset(std::string("B") + c.status_before + c.final_quantity);
    ASSERT_TRUE(value(asset.id, "2024-01-01", "4", "10"));
    // Set between the two valuations: the holding of 4 would turn "archived" back into active, so
    // a status set earlier would be gone before the step under test.
    set_status(asset.id, c.status_before);
    ASSERT_TRUE(value(asset.id, "2024-02-01", c.final_quantity, "10"));
    EXPECT_EQ(db_.stored(asset.id).status, c.after);
  }
}

// 10 units at 5 cost 50 and bring 60 when sold at 6, so 10 is realised and the cost basis ends at
// 0. Buying 3 at 7 starts the cost basis anew at 21, while the invested total runs on: 50 + 21 =
// 71.
TEST_F(SnapshotServiceTest, FullSaleArchivesThenANewPurchaseRevives) {
  const auto stock = db_.add_asset("Stock");
  ASSERT_TRUE(value(stock.id, "2024-01-01", "10", "5"));
  ASSERT_TRUE(value(stock.id, "2024-02-01", "0", "6"));
  auto a = db_.stored(stock.id);
  EXPECT_EQ(a.status, AssetStatus::Archived);
  EXPECT_DOUBLE_EQ(a.realized_pnl, 10);
  EXPECT_DOUBLE_EQ(a.adjusted_cost_basis, 0);

  ASSERT_TRUE(value(stock.id, "2024-03-01", "3", "7"));
  a = db_.stored(stock.id);
  EXPECT_EQ(a.status, AssetStatus::Active);
  EXPECT_DOUBLE_EQ(a.adjusted_cost_basis, 21);
  EXPECT_DOUBLE_EQ(a.cumulative_invested, 71);
}

// The valuation is deleted through the repository and the position recomputed by an explicit call
// after it. With nothing left to walk, the current figures must fall to 0 instead of keeping the
// old 10.
TEST_F(SnapshotServiceTest, DeletingTheOnlyValuationLeavesAnEmptyArchivedPosition) {
  const auto cash = db_.add_asset("Cash");
  auto stored = value(cash.id, "2024-01-01", "10", "1");
  ASSERT_TRUE(stored);
  ASSERT_TRUE(zl::infra::repo::snapshot_repo::delete_asset_snapshot(db_.db(), stored->id));
  ASSERT_TRUE(snapshot_service::recompute_asset_position(db_.db(), cash.id));

  const auto a = db_.stored(cash.id);
  EXPECT_EQ(a.current_quantity, 0);
  EXPECT_EQ(a.current_unit_price, 0);
  EXPECT_EQ(a.current_market_value, 0);
  // The || asks whether a value is present, not whether it is zero: a last_snapshot_value of 0
  // would fail here as well.
  EXPECT_FALSE(a.last_snapshot_value || a.last_snapshot_time || a.latest_snapshot_time);
  EXPECT_EQ(a.status, AssetStatus::Archived);
}

// A second run must not book the fall from 10 to 4 again on top of the totals already stored, so
// the whole record is compared. For an id without an asset the call reports success and changes no
// row.
TEST_F(SnapshotServiceTest, RecomputingIsIdempotentAndAnUnknownAssetWritesNothing) {
  const auto fund = db_.add_asset("Fund");
  ASSERT_TRUE(value(fund.id, "2024-01-01", "10", "100"));
  ASSERT_TRUE(value(fund.id, "2024-02-01", "4", "90"));
  const auto once = db_.stored(fund.id);
  ASSERT_TRUE(snapshot_service::recompute_asset_position(db_.db(), fund.id));
  EXPECT_EQ(db_.stored(fund.id), once);

  const auto before = db_.rows("SELECT * FROM assets ORDER BY id");
  EXPECT_TRUE(snapshot_service::recompute_asset_position(db_.db(), Uuid::new_v4()));
  EXPECT_EQ(db_.rows("SELECT * FROM assets ORDER BY id"), before);
}

// The scales of the two factors add up and trailing zeros stay: 10 × 15.50 is 155.00 and -2.5 × 4
// is -10.0. The long cases show that no digit is lost to rounding.
TEST_F(SnapshotServiceTest, AmountIsTheExactProductWithItsScale) {
  struct Case {
    const char* quantity;
    const char* price;
    const char* amount;
  };
  const Case cases[] = {
      {"10", "15.50", "155.00"},
      {"0.1", "0.2", "0.02"},
      {"3", "0.3333333333333333333333333333", "0.9999999999999999999999999999"},
      {"-2.5", "4", "-10.0"},
      {"79228162514264337593543950335", "1", "79228162514264337593543950335"},
  };
  const auto asset = db_.add_asset("Gold");
  int n = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.quantity) + " x " + c.price);
    // The running number gives each case its own date, so the query by date finds exactly that
    // case's row. It forms the last digit of the day, which keeps the date valid for up to nine
    // cases.
    const std::string date = "2024-01-0" + std::to_string(n++);
    auto stored = value(asset.id, date, c.quantity, c.price);
    ASSERT_TRUE(stored) << stored.error().full();
    EXPECT_EQ(stored->amount.to_string(), c.amount);
    // The column is read as text, which shows that the stored form keeps the scale as well as the
    // returned value.
    EXPECT_EQ(db_.scalar("SELECT amount FROM asset_snapshots WHERE snapshot_date = '" + date + "'"),
              c.amount);
  }
}

// The product does not fit the decimal type, and the error names both factors. The count shows
// that no row was left behind with a wrong or missing amount.
TEST_F(SnapshotServiceTest, AProductBeyondTheRangeFailsAndStoresNothing) {
  const auto asset = db_.add_asset("Gold");
  auto stored = value(asset.id, "2024-01-01", "79228162514264337593543950335", "2");
  ASSERT_FALSE(stored);
  EXPECT_EQ(stored.error().message(),
            "Invalid amount: 79228162514264337593543950335 × 2 is beyond the decimal range");
  EXPECT_EQ(db_.scalar("SELECT COUNT(*) FROM asset_snapshots"), "0");
}

// The second call updates the row of the first: the id and created_at stay, and the position
// follows the new quantity. The amount is 12 × 2.5 = 30.0, without the rate of 7.1, which is kept
// in its own field.
TEST_F(SnapshotServiceTest, SecondValuationOnADateKeepsIdAndCreatedAt) {
  const auto asset = db_.add_asset("Cash");
  auto first = value(asset.id, "2024-05-31", "10", "2.5");
  auto second = value(asset.id, "2024-05-31", "12", "2.5", "7.1");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(second->id, first->id);
  EXPECT_EQ(second->created_at, first->created_at);
  EXPECT_FALSE(second->created_at.empty());
  EXPECT_EQ(second->amount.to_string(), "30.0");
  EXPECT_EQ(second->exchange_rate.to_string(), "7.1");
  EXPECT_EQ(db_.scalar("SELECT COUNT(*) FROM asset_snapshots"), "1");
  EXPECT_EQ(db_.stored(asset.id).current_quantity, 12);
}

// The refusal is SQLite's own constraint error, which comes only when foreign key enforcement is
// switched on for the connection.
TEST_F(SnapshotServiceTest, ValuationOfAnUnknownAssetFailsOnTheForeignKey) {
  auto stored = value(Uuid::new_v4(), "2024-01-01", "1", "1");
  ASSERT_FALSE(stored);
  EXPECT_NE(stored.error().message().find("FOREIGN KEY"), std::string::npos) << stored.error().full();
  EXPECT_EQ(db_.scalar("SELECT COUNT(*) FROM asset_snapshots"), "0");
}

TEST_F(SnapshotServiceTest, AFailedRecomputationTakesTheValuationBackWithIt) {
  const auto asset = db_.add_asset("Cash");
  ASSERT_TRUE(value(asset.id, "2024-01-01", "1", "1"));
  // The trigger is made after the first valuation, which has to update the asset itself. From here
  // on the row in asset_snapshots can be written but the UPDATE of assets fails, so the valuation
  // disappears again only if both writes belong to one unit.
  ASSERT_TRUE(db_.db().execute_batch(
      "CREATE TRIGGER refuse BEFORE UPDATE ON assets BEGIN SELECT RAISE(ABORT, 'refused'); END;"));

  auto stored = value(asset.id, "2024-02-01", "2", "1");
  ASSERT_FALSE(stored);
  EXPECT_EQ(stored.error().message(), "Failed to update asset");
  EXPECT_EQ(db_.rows("SELECT snapshot_date FROM asset_snapshots"), std::vector<std::string>{"2024-01-01"});
  // Autocommit being on shows that the failure left no transaction open on the connection.
  EXPECT_TRUE(db_.db().is_autocommit());
}

// SQLite does not allow a BEGIN inside an open transaction, so the service needs a savepoint here,
// and the final decision stays with the caller.
TEST_F(SnapshotServiceTest, InsideACallersTransactionItWritesThroughASavepoint) {
  const auto asset = db_.add_asset("Cash");
  {
    auto outer = zl::infra::db::Transaction::begin(db_.db());
    ASSERT_TRUE(outer);
    ASSERT_TRUE(value(asset.id, "2024-01-01", "5", "1"));
    // Still inside the outer transaction: the service must not have committed on its caller's
    // behalf.
    EXPECT_FALSE(db_.db().is_autocommit());
    // The caller abandons its transaction: the valuation and its position go with it.
  }
  EXPECT_EQ(db_.scalar("SELECT COUNT(*) FROM asset_snapshots"), "0");
  EXPECT_EQ(db_.stored(asset.id).current_quantity, 0);

  // The same steps once more, this time with a commit, show that the earlier loss came from the
  // abandoned transaction alone.
  auto outer = zl::infra::db::Transaction::begin(db_.db());
  ASSERT_TRUE(outer);
  ASSERT_TRUE(value(asset.id, "2024-01-01", "5", "1"));
  ASSERT_TRUE(outer->commit());
  EXPECT_EQ(db_.stored(asset.id).current_quantity, 5);
}

// The trigger aborts a statement that names a listed column, so a successful valuation shows that
// the write-back names none of them. The status is not in the list, since the service does set it.
TEST_F(SnapshotServiceTest, WriteBackSetsNoneOfTheFieldsOthersMayEdit) {
  const auto asset = db_.add_asset("Cash");
  // Fires whenever an UPDATE names one of these columns, even with an unchanged value: a write-back of the
  // whole record could undo another connection's edit made after it read the asset.
  ASSERT_TRUE(db_.db().execute_batch(
      "CREATE TRIGGER edit_guard BEFORE UPDATE OF category_id, name, currency, tags, nature, liquidity, "
      "risk, "
      "attributes ON assets BEGIN SELECT RAISE(ABORT, 'foreign field written'); END;"));
  auto stored = value(asset.id, "2024-01-01", "5", "1");
  ASSERT_TRUE(stored) << stored.error().full();
  EXPECT_EQ(db_.stored(asset.id).current_quantity, 5);
}

// The first input has a bad id, month 13 and the quantity "q", the second the last two of these;
// each error names the earliest faulty field. In the last case the amount 1 × 1000 fits, and only
// its product with the rate goes beyond the range.
TEST(ParseValuation, FirstFaultInFieldOrder) {
  const std::string id = "67e55044-10b1-426f-9247-bb680e5fe0c8";
  struct Case {
    zl::model::UpsertSnapshotInput input;
    const char* error;
  };
  const Case cases[] = {
      {{"x", "2024-13-01", "q", "1", "USD", "1", {}},
       "Invalid asset_id: invalid character: expected an optional prefix of `urn:uuid:` followed by "
       "[0-9a-fA-F-], found `x` at 1"},
      {{id, "2024-13-01", "q", "1", "USD", "1", {}}, "Invalid date: input is out of range"},
      {{id, "2024-05-31", "q", "1", "USD", "1", {}}, "Invalid quantity: Invalid decimal: unknown character"},
      {{id, "2024-05-31", "1", "", "USD", "1", {}}, "Invalid unit_price: Invalid decimal: empty"},
      {{id, "2024-05-31", "1", "1", "USD", "1..2", {}},
       "Invalid exchange_rate: Invalid decimal: two decimal points"},
      {{id, "2024-05-31", "79228162514264337593543950335", "1.5", "USD", "1", {}},
       "Invalid amount: 79228162514264337593543950335 × 1.5 is beyond the decimal range"},
      // A rate is a positive number, and the amount it converts must stay within the decimal range.
      {{id, "2024-05-31", "10", "720", "USD", "0", {}},
       "Invalid exchange_rate: 0 is no rate, a rate must be above 0"},
      {{id, "2024-05-31", "10", "720", "USD", "-7.2", {}},
       "Invalid exchange_rate: -7.2 is no rate, a rate must be above 0"},
      {{id, "2024-05-31", "1", "1000", "USD", "100000000000000000000000000", {}},
       "Invalid exchange_rate: 1000 × 100000000000000000000000000 is beyond the decimal range"},
  };
  for (const auto& c : cases) {
    auto parsed = snapshot_service::parse_valuation(c.input);
    ASSERT_FALSE(parsed) << c.error;
    EXPECT_EQ(parsed.error().message(), c.error);
  }
  // The good input shows that the parsed numbers keep their text form and that the note is passed
  // on.
  auto ok = snapshot_service::parse_valuation({id, "2024-05-31", "10", "2.5", "USD", "7.1", "n"});
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->asset_id.to_string(), id);
  EXPECT_EQ(ok->unit_price.to_string(), "2.5");
  EXPECT_EQ(ok->note, "n");
}

}  // namespace
}  // namespace zantel_test
