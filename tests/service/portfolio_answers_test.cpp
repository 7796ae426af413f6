// The overview, the MCP positions and the timeline of a generated portfolio against the answers recorded
// in tests/service/data/portfolio_answers.txt, so a change of how they are computed cannot change what
// they answer. The valuations lie at fixed distances before today, one a week at most, so the answers
// move with today's date only through the date texts, which are written as distances ("today-35").
// ZANTEL_RECORD_ANSWERS=1 writes the file instead of comparing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>

#include "infra/db/transaction.h"
#include "infra/repo/asset_repo.h"
#include "infra/repo/exchange_rate_repo.h"
#include "model/analysis_json.h"
#include "platform/json/record.h"
#include "platform/time/clock.h"
#include "portfolio_db.h"
#include "read_model/asset_queries.h"
#include "service/analytics_service.h"
#include "service/mcp/resources/load_positions.h"
#include "service/portfolio.h"
#include "service/snapshot_service.h"

namespace zantel_test {
namespace {

using zl::platform::time::Date;
using zl::platform::uuid::Uuid;

const std::string kAnswers = std::string(ZANTEL_SOURCE_DIR) + "/tests/service/data/portfolio_answers.txt";

Uuid fixed_id(int n) {
  return *Uuid::parse(fmt::format("00000000-0000-4000-8000-{:012d}", n));
}

// Every date text as its distance from today.
std::string dates_as_distances(const std::string& text, const Date& today) {
  static const std::regex date(R"(\d{4}-\d{2}-\d{2})");
  std::string out;
  auto last = text.cbegin();
  for (std::sregex_iterator it(text.begin(), text.end(), date), end; it != end; ++it) {
    out.append(last, it->prefix().second);
    const auto parsed = Date::parse(it->str());
    out += parsed ? fmt::format("today{:+d}", *parsed - today) : it->str();
    last = it->suffix().first;
  }
  out.append(last, text.cend());
  return out;
}

class PortfolioAnswers : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& c = db_.db();
    namespace repo = zl::infra::repo::asset_repo;
    // Only the fixed ids below may reach the answers.
    ASSERT_TRUE(c.execute_batch("DELETE FROM asset_categories; DELETE FROM institutions;"));
    auto written = zl::infra::db::Transaction::begin(c);  // one commit for the whole fixture
    ASSERT_TRUE(written);
    std::mt19937 random(5);
    int next_id = 1;
    for (int i = 0; i < 2; ++i) {
      zl::model::Institution institution;
      institution.id = fixed_id(next_id++);
      institution.name = "Institution " + std::to_string(i);
      institution.sort_order = 2 - i;
      ASSERT_TRUE(repo::create_institution(c, institution));
      for (int k = 0; k < 2; ++k) {
        zl::model::AssetCategory category;
        category.id = fixed_id(next_id++);
        category.institution_id = institution.id;
        category.name = "Category " + std::to_string(k);
        ASSERT_TRUE(repo::create_category(c, category));
        for (int a = 0; a < 4; ++a) add_asset(category.id, fixed_id(next_id++), random);
      }
    }
    ASSERT_TRUE(zl::infra::repo::exchange_rate_repo::save_rate(c, {"USD", today_.add_days(-3), dec("7.2")}));
    ASSERT_TRUE(zl::infra::repo::exchange_rate_repo::save_rate(c, {"EUR", today_.add_days(-9), dec("7.9")}));
    ASSERT_TRUE(written->commit());
  }

  void add_asset(const Uuid& category, const Uuid& id, std::mt19937& random) {
    const int n = static_cast<int>(assets_++);
    zl::model::Asset asset;
    asset.id = id;
    asset.category_id = category;
    asset.name = "Asset " + std::to_string(n);
    asset.currency = n % 3 == 0 ? "USD" : n % 5 == 0 ? "EUR" : "CNY";
    asset.nature = n % 7 == 3 ? zl::model::AssetNature::Liability : zl::model::AssetNature::Asset;
    asset.status = n == 6 ? zl::model::AssetStatus::Hidden : zl::model::AssetStatus::Active;
    asset.current_market_value = n == 9 ? 1234.5 : 0;  // an asset valued without valuations
    ASSERT_TRUE(zl::infra::repo::asset_repo::create_asset(db_.db(), asset));
    if (n == 9) return;
    const char* quantities[] = {"10", "12", "12", "8.5", "20", "0"};
    // One a week at most, on the same weekday for every asset; the newest 1 to 5 weeks back (some stale),
    // the oldest two years back.
    const int newest_week = 1 + n % 5;
    for (int week = 104; week >= newest_week; --week) {
      if (random() % 3 == 0) continue;
      const bool emptied = n == 4 && week == newest_week;  // ends archived
      const std::string quantity = emptied ? "0" : quantities[random() % 5];
      // Drawn one at a time: the order of a call's arguments is the compiler's choice (these are g++'s).
      const auto cents = random() % 100;
      const auto units = 50 + random() % 100;
      const std::string price = fmt::format("{}.{:02d}", units, cents);
      const std::string rate = asset.currency == "CNY" ? "1" : asset.currency == "USD" ? "7.1" : "7.85";
      ASSERT_TRUE(zl::service::snapshot_service::upsert_snapshot(
          db_.db(), asset.id, today_.add_days(-7 * week - 2), dec(quantity), dec(price), asset.currency,
          dec(rate), std::nullopt));
    }
  }

  std::string answers() {
    std::string out;
    auto overview = zl::service::portfolio::compute_portfolio_overview(db_.db(), 14);
    EXPECT_TRUE(overview) << overview.error().full();
    if (overview) out += "overview " + zl::platform::json::to_text(*overview) + "\n";
    auto rows = zl::read_model::list_assets(db_.db(), std::nullopt);
    EXPECT_TRUE(rows) << rows.error().full();
    auto positions = zl::service::mcp::resources::load_positions(
        db_.db(), rows.value_or(std::vector<zl::model::AssetRow>{}));
    EXPECT_TRUE(positions) << positions.error().full();
    if (positions) out += "positions " + zl::platform::json::to_text(*positions) + "\n";
    auto timeline = zl::service::analytics_service::get_wealth_timeline(db_.db(), std::nullopt);
    EXPECT_TRUE(timeline) << timeline.error().full();
    if (timeline) out += "timeline " + zl::platform::json::to_text(*timeline) + "\n";
    return dates_as_distances(out, today_);
  }

  PortfolioDb db_;
  const Date today_ = zl::platform::time::today_local();
  std::size_t assets_ = 0;
};

TEST_F(PortfolioAnswers, OverviewPositionsAndTimelineAnswerAsRecorded) {
  const std::string got = answers();
  if (std::getenv("ZANTEL_RECORD_ANSWERS") != nullptr) {
    std::ofstream(kAnswers) << got;
    GTEST_SKIP() << "recorded " << kAnswers;
  }
  std::ifstream in(kAnswers);
  ASSERT_TRUE(in) << kAnswers;
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(got, expected.str());
}

}  // namespace
}  // namespace zantel_test
