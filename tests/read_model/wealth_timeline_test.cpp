// Several lists of assets answered from one read of the valuations: each list's timeline must be the one
// it gets read alone, when the lists overlap, when two asset rows spell one UUID, and when a list holds an
// asset whose value overflows (which fails that list, and so the whole answer, with the same error); and
// selections made of the mapped asset rows must be the lists of their ids.
#include "read_model/wealth_timeline.h"

#include <gtest/gtest.h>

#include <functional>

#include "read_model/asset_queries.h"
#include "read_model/read_model_fixture.h"

namespace zantel_lib::read_model {
namespace {

using model::AssetLiquidity;
using model::AssetNature;
using model::AssetRisk;

std::string text_of(const platform::Result<std::vector<model::TimelinePoint>>& points) {
  if (!points) return "error: " + points.error().message();
  std::string out;
  for (const auto& p : points.value())
    out += p.date.to_string() + "=" + p.total_base_amount.to_string() + " ";
  return out;
}

TEST(WealthTimelines, EachListReadTogetherIsTheTimelineItGetsAlone) {
  test::ReadModelDb db;
  db.institution("i1", "Bank");
  db.category("c1", "i1", "Cash");
  const auto asset = [&](const std::string& name, AssetNature nature) {
    return db.asset("c1", name, nature, AssetLiquidity::Medium, AssetRisk::Low);
  };
  const auto cash = asset("Cash", AssetNature::Asset);
  const auto fund = asset("Fund", AssetNature::Asset);
  const auto loan = asset("Loan", AssetNature::Liability);
  const auto huge = asset("Huge", AssetNature::Asset);
  db.valuation(cash, "2024-03-04", "1", "1000");
  db.valuation(fund, "2024-03-05", "2", "10", "7.1");
  db.valuation(loan, "2024-03-06", "1", "300.005");
  db.valuation(cash, "2024-03-10", "1", "1200");
  // A second row of the cash's UUID spelled in capitals, a liability, valued on a day of its own.
  std::string shout = cash;
  for (auto& c : shout) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  db.sql(
      "INSERT INTO assets (id, category_id, name, currency, status, nature, liquidity, risk, tags) "
      "VALUES (?1, 'c1', 'Shout', 'CNY', 'active', 'liability', 'medium', 'low', '[]')",
      {shout});
  const auto raw_valuation = [&](const std::string& id, const std::string& owner, const std::string& date,
                                 const std::string& amount, const std::string& rate) {
    db.sql(
        "INSERT INTO asset_snapshots (id, asset_id, snapshot_date, amount, currency, exchange_rate, "
        "quantity, unit_price, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, 'CNY', ?5, '1', ?4, "
        "'2024-01-01', '2024-01-01')",
        {id, owner, date, amount, rate});
  };
  raw_valuation("v-shout", shout, "2024-03-08", "50", "1");
  // A valuation of no asset (as a database kept without its keys enforced may hold) joins nothing.
  db.sql("PRAGMA foreign_keys = OFF");
  raw_valuation("v-orphan", "00000000-0000-4000-8000-000000000001", "2024-03-07", "5", "1");
  db.sql("PRAGMA foreign_keys = ON");
  raw_valuation("v-huge", huge, "2024-03-09", "79228162514264337593543950335", "10");

  const std::vector<std::vector<std::vector<std::string>>> cases = {
      {{cash, fund}, {loan}},
      {{cash, loan}, {loan}, {fund, cash}},
      {{}, {"not an id", fund}, {"00000000-0000-4000-8000-000000000001"}},
      {{cash, fund}, {huge}},
      {{huge, loan}, {loan}},
  };
  for (const auto& lists : cases) {
    auto together = get_wealth_timelines(db.conn(), lists);
    std::string alone, expected_error;
    for (const auto& list : lists) {
      const std::string text = text_of(get_wealth_timeline(db.conn(), list));
      if (text.starts_with("error: ") && expected_error.empty()) expected_error = text;
      alone += text + "| ";
    }
    SCOPED_TRACE(alone);
    if (!expected_error.empty()) {
      ASSERT_FALSE(together);
      EXPECT_EQ("error: " + together.error().message(), expected_error);
      continue;
    }
    ASSERT_TRUE(together) << together.error().message();
    std::string read_together;
    for (const auto& points : *together) read_together += text_of(points) + "| ";
    EXPECT_EQ(read_together, alone);
  }
  // The capitals' row shares the cash's slot: the liability's 50 replaces the cash's 1000 on its day.
  EXPECT_EQ(text_of(get_wealth_timeline(db.conn(), std::vector{cash})),
            "2024-03-04=1000 2024-03-08=-50 2024-03-10=1200 ");

  // Selections made of the mapped asset rows are the lists of their ids, also for an id that is no UUID
  // (read as the nil UUID, as the nil UUID's own row is) and for two rows of one UUID taken apart.
  for (const char* id : {"00000000-0000-0000-0000-000000000000", "not a uuid"}) {
    db.sql(
        "INSERT INTO assets (id, category_id, name, currency, status, nature, liquidity, risk, tags) "
        "VALUES (?1, 'c1', ?1, 'CNY', 'active', 'asset', 'medium', 'low', '[]')",
        {std::string(id)});
    raw_valuation(std::string("v-") + id, id, "2024-03-11", "7", "1");
  }
  using Select = std::function<AssetSelections(const model::AssetRow&)>;
  const auto named = [](std::vector<std::pair<std::string, AssetSelections>> names) -> Select {
    return [names](const model::AssetRow& row) {
      AssetSelections bits = 0;
      for (const auto& [name, bit] : names)
        if (row.name == name) bits |= bit;
      return bits;
    };
  };
  const std::vector<std::pair<std::size_t, Select>> selections = {
      {2, named({{"Cash", 1}, {"Fund", 1}, {"Loan", 2}})},
      {2, named({{"Cash", 1}, {"Shout", 2}})},
      {3, named({{"not a uuid", 1}, {"00000000-0000-0000-0000-000000000000", 2}, {"Fund", 4}})},
      {2, named({{"Fund", 1}, {"Huge", 2}})},
      {1, named({})},
  };
  for (const auto& [count, select] : selections) {
    auto rows = list_assets(db.conn(), std::nullopt);
    ASSERT_TRUE(rows) << rows.error().message();
    std::vector<std::vector<std::string>> lists(count);
    for (const auto& row : *rows) {
      for (std::size_t i = 0; i < count; ++i)
        if (select(row) >> i & 1) lists[i].emplace_back(row.id);
    }
    const auto expected = get_wealth_timelines(db.conn(), lists);
    const auto selected = get_wealth_timelines(db.conn(), count, select);
    ASSERT_EQ(selected.has_value(), expected.has_value()) << lists.size();
    if (!expected) {
      EXPECT_EQ(selected.error().message(), expected.error().message());
      continue;
    }
    std::string want, got;
    for (const auto& points : *expected) want += text_of(points) + "| ";
    for (const auto& points : *selected) got += text_of(points) + "| ";
    EXPECT_EQ(got, want);
  }
  // An asset row that cannot be mapped fails the selections as it fails the asset list.
  db.sql(
      "INSERT INTO assets (id, category_id, name, currency, status, nature, liquidity, risk, tags) "
      "VALUES ('broken', 'c1', X'FF', 'CNY', 'active', 'asset', 'medium', 'low', '[]')");
  const auto listed = list_assets(db.conn(), std::nullopt);
  ASSERT_FALSE(listed);
  const auto broken = get_wealth_timelines(db.conn(), 1, named({{"Cash", 1}}));
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().message(), listed.error().message());
}

}  // namespace
}  // namespace zantel_lib::read_model
