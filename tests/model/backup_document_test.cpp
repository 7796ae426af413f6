/*
 * Checks that a backup document read from JSON is written back byte for byte in one canonical
 * form. A loosely formatted fixture and its canonical counterpart are read from disk, parsed into
 * BackupData and compared as text and as values. Two inline documents cover empty lists and an
 * absent base currency.
 */
#include <gtest/gtest.h>

#include "model/backup_json.h"
#include "model/fixtures.h"

namespace zantel_lib::model {
namespace {

using platform::json::from_text;
using platform::json::to_text;

// Every record kind with the awkward inputs (upper-case and braced UUIDs, one-digit months, decimals
// with trailing zeros, numbers for decimals, liquidity aliases, offsets, unknown keys) comes back
// in the one canonical form.
TEST(BackupDocument, FixtureReadsAndWritesBackCanonically) {
  const auto document = from_text<BackupData>(testing::read_fixture("backup_input.json"));
  ASSERT_TRUE(document) << document.error().message();
  EXPECT_EQ(to_text(*document), testing::read_fixture("backup_canonical.json"));
}

TEST(BackupDocument, CanonicalFormIsAFixedPoint) {
  const std::string canonical = testing::read_fixture("backup_canonical.json");
  const auto document = from_text<BackupData>(canonical);
  ASSERT_TRUE(document) << document.error().message();
  EXPECT_EQ(to_text(*document), canonical);

  // Equal text could still hide a difference between the parsed values, so the two documents are
  // also compared directly.
  const auto original = from_text<BackupData>(testing::read_fixture("backup_input.json"));
  ASSERT_TRUE(original);
  EXPECT_EQ(*document, *original);
}

TEST(BackupDocument, ValuesTheCallersRelyOn) {
  const auto document = from_text<BackupData>(testing::read_fixture("backup_input.json"));
  ASSERT_TRUE(document);
  EXPECT_EQ(document->assets[0].liquidity, AssetLiquidity::VeryHigh);  // "fluid"
  EXPECT_EQ(document->assets[1].liquidity, AssetLiquidity::Low);       // "fixed"
  EXPECT_EQ(document->snapshots[0].snapshot_date, *platform::time::Date::from_ymd(2024, 2, 5));
  EXPECT_EQ(document->snapshots[0].quantity.scale(), 2u);
  EXPECT_TRUE(document->institutions[1].id.is_nil());
  // 1714552200 is midnight UTC on 2024-05-01, 1714521600, plus 30600 seconds or 8.5 hours.
  EXPECT_EQ(document->life_events[0].created_at.seconds_since_epoch(), 1714552200);  // 08:30 UTC
}

TEST(BackupDocument, EmptyListsAndNoBaseCurrency) {
  // The timestamp is carried as text, so "not a date" passes and comes back unchanged. The first
  // document leaves base_currency out and the second sets it to null; both read as nullopt and are
  // written with an explicit null.
  for (
      const char* text : {
          R"({"version":"x","timestamp":"not a date","institutions":[],"categories":[],"assets":[],"snapshots":[],"life_events":[]})",
          R"({"version":"x","timestamp":"not a date","base_currency":null,"institutions":[],"categories":[],"assets":[],"snapshots":[],"life_events":[]})",
      }) {
    const auto document = from_text<BackupData>(text);
    ASSERT_TRUE(document) << text << ": " << document.error().message();
    EXPECT_EQ(document->base_currency, std::nullopt);
    EXPECT_EQ(
        to_text(*document),
        R"({"version":"x","timestamp":"not a date","base_currency":null,"institutions":[],"categories":[],"assets":[],"snapshots":[],"life_events":[]})");
  }
}

}  // namespace
}  // namespace zantel_lib::model
