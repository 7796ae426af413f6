#include "commands/snapshot_commands.h"

#include <gtest/gtest.h>

#include "commands/command_fixture.h"
#include "infra/repo/snapshot_repo.h"
#include "model/snapshot_json.h"
#include "platform/time/clock.h"

namespace zantel_lib::commands::snapshot_commands {
namespace {

using model::UpsertSnapshotInput;
using nlohmann::json;
using platform::uuid::Uuid;

constexpr const char* kBadN =
    "invalid character: expected an optional prefix of `urn:uuid:` followed by [0-9a-fA-F-], found `n` at 1";

class SnapshotCommandsTest : public zantel_test::CommandTest {
 protected:
  SnapshotCommandsTest()
      : category_(add_category(add_institution("bank"), "funds")), asset_(add_asset(category_, "fund")) {}

  UpsertSnapshotInput valuation(std::string date, std::string quantity, std::string unit_price = "1") const {
    return UpsertSnapshotInput{asset_.id.to_string(), std::move(date), std::move(quantity),
                               std::move(unit_price), "CNY",           "1",
                               std::nullopt};
  }
  json upsert(std::string date, std::string quantity, std::string unit_price = "1") {
    return value(
        upsert_snapshot(app(), valuation(std::move(date), std::move(quantity), std::move(unit_price))));
  }
  json snapshots() { return value(get_asset_snapshots(app(), asset_.id.to_string())); }

  model::AssetCategory category_;
  model::Asset asset_;
};

TEST_F(SnapshotCommandsTest, AnInputThatDoesNotParseStoresNothing) {
  const auto with = [this](auto change) {
    UpsertSnapshotInput input = valuation("2024-01-31", "10");
    change(input);
    return input;
  };
  const struct {
    UpsertSnapshotInput input;
    std::string text;
  } cases[] = {
      {with([](auto& i) { i.asset_id = "nope"; }), std::string("Invalid asset_id: ") + kBadN},
      {with([](auto& i) { i.snapshot_date = "2024-13-01"; }), "Invalid date: input is out of range"},
      {with([](auto& i) { i.quantity = ""; }), "Invalid quantity: Invalid decimal: empty"},
      {with([](auto& i) { i.unit_price = "1.2.3"; }),
       "Invalid unit_price: Invalid decimal: two decimal points"},
      {with([](auto& i) { i.exchange_rate = ""; }), "Invalid exchange_rate: Invalid decimal: empty"},
  };
  for (const auto& c : cases) EXPECT_EQ(error(upsert_snapshot(app(), c.input)), c.text);
  EXPECT_EQ(snapshots(), json::array());
  EXPECT_TRUE(events().empty());
}

TEST_F(SnapshotCommandsTest, ASecondValuationOnTheSameDayReplacesTheFirstUnderItsId) {
  const json first = upsert("2024-01-31", "10", "1.5");
  const json second = upsert("2024-01-31", "12", "1.5");

  EXPECT_EQ(second["id"], first["id"]);
  EXPECT_EQ(second["created_at"], first["created_at"]);
  EXPECT_EQ(snapshots(), json::array({second}));
  EXPECT_EQ(stored_asset(asset_.id)->current_quantity, 12);
  EXPECT_EQ(events(), std::vector<std::string>(2, kUiChange));
}

TEST_F(SnapshotCommandsTest, DeletingValuationsWalksThePositionBack) {
  upsert("2024-01-31", "10");
  const json newest = upsert("2024-02-29", "20");

  EXPECT_EQ(value(delete_snapshot(app(), newest["id"])), json());
  EXPECT_EQ(stored_asset(asset_.id)->current_quantity, 10);

  const json only = snapshots()[0];
  EXPECT_EQ(value(delete_snapshot(app(), only["id"])), json());
  const auto emptied = stored_asset(asset_.id);
  EXPECT_EQ(emptied->current_quantity, 0);
  EXPECT_EQ(emptied->status, model::AssetStatus::Archived);
  EXPECT_EQ(value(get_latest_snapshot_for_asset(app(), asset_.id.to_string())), json());
}

TEST_F(SnapshotCommandsTest, DeleteTakesUnknownIdsAndNamesABadOne) {
  EXPECT_EQ(value(delete_snapshot(app(), Uuid::new_v4().to_string())), json());
  EXPECT_EQ(error(delete_snapshot(app(), "nope")), std::string("Invalid snapshot_id: ") + kBadN);
  EXPECT_EQ(events(), std::vector<std::string>{kUiChange});
}

// A valuation must not disappear while the position derived from it stays.
TEST_F(SnapshotCommandsTest, AFailedRecomputationKeepsTheValuation) {
  const json stored = upsert("2024-01-31", "10");
  auto db = connection();
  ASSERT_TRUE(db.execute_batch(
      "CREATE TRIGGER refuse_position BEFORE UPDATE ON assets BEGIN SELECT RAISE(ABORT, 'refused'); END;"));

  EXPECT_EQ(error(delete_snapshot(app(), stored["id"])), "Failed to update asset");
  EXPECT_EQ(snapshots(), json::array({stored}));
  EXPECT_EQ(stored_asset(asset_.id)->current_quantity, 10);
}

TEST_F(SnapshotCommandsTest, ReadsByAssetOrderNewestFirstAndDescribeBadIdsAlone) {
  const json older = upsert("2024-01-31", "10");
  const json newer = upsert("2024-02-29", "11");

  EXPECT_EQ(snapshots(), json::array({newer, older}));
  EXPECT_EQ(value(get_latest_snapshot_for_asset(app(), asset_.id.to_string())), newer);
  EXPECT_EQ(value(get_all_snapshots(app())).size(), 2u);
  EXPECT_EQ(value(get_asset_snapshots(app(), Uuid::new_v4().to_string())), json::array());
  EXPECT_EQ(error(get_asset_snapshots(app(), "nope")), kBadN);
  EXPECT_EQ(error(get_latest_snapshot_for_asset(app(), "nope")), kBadN);
  EXPECT_EQ(error(get_snapshot_history(app(), "nope")), kBadN);
}

// The whole history is written row by row as it is read; the text is the records' own JSON form.
TEST_F(SnapshotCommandsTest, AllSnapshotsAreEveryStoredRecordAndFailOnTheFirstThatDoesNotRead) {
  const json first = upsert("2024-02-29", "11");
  UpsertSnapshotInput noted = valuation("2024-01-31", "10.50");
  noted.note = "said \"hold\"\nthen sold \xe2\x80\x94 half";
  const json second = value(upsert_snapshot(app(), noted));

  const auto all = get_all_snapshots(app());
  EXPECT_EQ(value(all), json::array({first, second}));
  auto db = connection();
  EXPECT_EQ(*all, platform::json::to_text(*infra::repo::snapshot_repo::get_all_asset_snapshots(db)));

  ASSERT_TRUE(db.execute("UPDATE asset_snapshots SET quantity = 'abc' WHERE id = ?1",
                         {second["id"].get<std::string>()}));
  EXPECT_EQ(error(get_all_snapshots(app())), "Query is not read-only");
}

TEST_F(SnapshotCommandsTest, ActiveAssetsLeaveOutTheArchivedOnes) {
  add_asset(category_, "closed", model::AssetStatus::Archived);
  const auto hidden = add_asset(category_, "a hidden one", model::AssetStatus::Hidden);

  const json active = value(get_all_active_assets(app()));
  ASSERT_EQ(active.size(), 2u);
  EXPECT_EQ(active[0]["id"], hidden.id.to_string());  // by name within the category
  EXPECT_EQ(active[1]["id"], asset_.id.to_string());
}

TEST_F(SnapshotCommandsTest, RecordSnapshotKeepsItsIdAndShowsInTheHistory) {
  model::Snapshot snapshot{Uuid::new_v4(), platform::time::now_utc(), "月末"};
  model::SnapshotRecord line{snapshot.id,
                             asset_.id,
                             *platform::Decimal::parse("100"),
                             "CNY",
                             *platform::Decimal::parse("1"),
                             *platform::Decimal::parse("100"),
                             std::nullopt};

  EXPECT_EQ(value(record_snapshot(app(), snapshot, {line})), snapshot.id.to_string());
  const json history = value(get_snapshot_history(app(), asset_.id.to_string()));
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0][0]["id"], snapshot.id.to_string());
  EXPECT_EQ(history[0][1]["asset_id"], asset_.id.to_string());
  EXPECT_EQ(events(), std::vector<std::string>{kUiChange});
}

TEST_F(SnapshotCommandsTest, AnAdjustmentSessionIsCheckedWholeThenStoredWhole) {
  const model::TransactionInput transfer{
      "2024-02-01", "transfer", std::nullopt, {{asset_.id.to_string(), "5", "CNY", "destination"}}};

  // The second valuation fails its check: the first is not written either, and nothing is announced.
  EXPECT_EQ(error(submit_adjustment_session(
                app(), {valuation("2024-02-01", "10"), valuation("2024-02-01", "x")}, transfer)),
            "Invalid quantity: Invalid decimal: unknown character");
  auto bad_tx = transfer;
  bad_tx.date = "2024-02-30";
  EXPECT_EQ(error(submit_adjustment_session(app(), {valuation("2024-02-01", "10")}, bad_tx)),
            "Invalid tx date: input is out of range");
  EXPECT_EQ(snapshots(), json::array());
  EXPECT_TRUE(events().empty());

  EXPECT_EQ(value(submit_adjustment_session(app(), {valuation("2024-02-01", "10", "2.5")}, transfer)),
            json(nullptr));
  const json stored = snapshots();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]["amount"], "25.0");
  EXPECT_EQ(events().size(), 1u);
}

}  // namespace
}  // namespace zantel_lib::commands::snapshot_commands
