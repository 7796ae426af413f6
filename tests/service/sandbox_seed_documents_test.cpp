// The five seed documents: the committed files are what the program carries, in their file form and
// shape, each loads through the ordinary import with its counts, and a language code picks its set.
#include "service/sandbox_seed_documents.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "infra/db/db.h"
#include "model/backup.h"
#include "platform/log/log_capture.h"
#include "service/analytics_service.h"
#include "service/data_service.h"
#include "service/portfolio.h"
#include "support/temp_dir.h"

namespace zantel_lib::service::sandbox_seeds {
namespace {

using nlohmann::ordered_json;

// Checks the seed sets against a table of hand-set expectations, one row per set, which the three
// looping tests walk. The first compares the raw bytes of the source-tree file with what
// document() returns. The second parses that same file and checks ids, order and arithmetic,
// reading money values from the raw text so that their written form counts too. The third puts
// document() through a restore into a fresh database and compares the counts, the asset positions
// and the net worth that two services compute. The last two tests cover the choice by language
// code and need no table.
struct Expected {
  SeedSet set;
  const char* file;
  const char* currency;
  // valuations is assets times 24, because each asset is valued on the same 24 dates: 15 assets
  // give 360. foreign counts the assets whose currency differs from the set's base currency.
  std::size_t institutions, categories, assets, valuations, events, foreign;
  // The note expected on the valuations of the earliest date; all later ones must hold null.
  const char* first_note;
  // On 2026-01-15 in the base currency: the last valuations' amounts times their rates, liabilities
  // negative (worked out from the documents with a script of its own).
  double net_worth;
};
// A change to a seed file that adds or removes records, or alters a last valuation, needs its row
// here changed with it.
constexpr Expected kSets[] = {
    {SeedSet::SimplifiedChinese, "zh.json", "CNY", 8, 11, 15, 360, 6, 5, "初始设置", 2'778'584.80},
    {SeedSet::TraditionalChinese, "zh-TW.json", "TWD", 7, 8, 10, 240, 6, 0, "初始設定", 11'377'000},
    {SeedSet::Japanese, "ja.json", "JPY", 7, 9, 11, 264, 6, 0, "初期設定", 22'580'000},
    {SeedSet::Korean, "ko.json", "KRW", 7, 9, 11, 264, 6, 1, "초기 설정", 634'389'000},
    {SeedSet::English, "en.json", "USD", 8, 11, 14, 336, 6, 0, "Initial setup", 412'460},
};

// Binary mode keeps the CR of each line end on platforms that would otherwise translate it, which
// the byte comparison relies on. A file that can't be opened yields an empty string, so the size
// check fails rather than this function.
std::string committed(const char* file) {
  std::ifstream in(std::string(ZANTEL_SOURCE_DIR) + "/src/service/sandbox_seeds/" + file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// ordered_json keeps members in document order, so comparing this list checks the order of the
// keys as well as their presence. A plain nlohmann::json would sort them.
std::vector<std::string> keys(const ordered_json& object) {
  std::vector<std::string> names;
  for (const auto& item : object.items()) names.push_back(item.key());
  return names;
}

// A seed number as hundredths: a JSON number of at most two decimals, whole values without a point.
std::int64_t hundredths(const std::string& text) {
  // The last decimal must not be zero and the whole part has no leading zeros: 12.5 and 0.05
  // match, while 12.50, 012, 3.0 and a negative number don't.
  static const std::regex kNumber(R"(([1-9][0-9]*|0)(\.[0-9]?[1-9])?)");
  EXPECT_TRUE(std::regex_match(text, kNumber)) << text;
  const auto point = text.find('.');
  std::string digits = text.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  // Padding on the right turns a single decimal into tenths: 12.5 has the fraction "5", which
  // becomes "50", so the result is 12 * 100 + 50 = 1250. Without a point the empty fraction
  // becomes "00".
  fraction.resize(2, '0');
  return std::stoll(digits) * 100 + std::stoll(fraction);
}

// The numbers as written, in document order, for one member name.
std::vector<std::string> numbers_of(const std::string& text, const std::string& member) {
  std::vector<std::string> found;
  // The opening quote is part of the pattern, so "quantity" doesn't also match inside
  // "current_quantity". The value ends at a comma or at the CR, which covers a member that is last
  // in its object. The search expects exactly one space after the colon.
  const std::regex pattern("\"" + member + "\": ([^,\r]*)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
    found.push_back((*it)[1]);
  return found;
}

// Works on raw text only, since parsing would hide line ends, indentation and a byte order mark.
TEST(SeedDocuments, TheCommittedFilesAreCarriedByteForByteInTheirFileForm) {
  for (const Expected& e : kSets) {
    SCOPED_TRACE(e.file);
    const std::string text = committed(e.file);
    EXPECT_EQ(document(e.set), text);
    EXPECT_GE(text.size(), 120'000u);
    EXPECT_LE(text.size(), 195'000u);
    EXPECT_FALSE(text.starts_with("\xEF\xBB\xBF"));
    std::size_t lines = 0;
    // Steps from one LF to the next and requires a CR right before it. Testing at > 0 first keeps
    // a file that begins with LF from reading before the start of the text.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1), ++lines)
      ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << "a line end without CR at byte " << at;
    std::istringstream rows(text);
    for (std::string row; std::getline(rows, row);) {
      // Indentation is in steps of four spaces. A row still holds its CR here, so a blank CRLF row
      // has indent 0 and passes, while a row of nothing but spaces gives npos, which is 3 modulo
      // 4, and fails.
      const auto indent = row.find_first_not_of(' ');
      ASSERT_EQ(indent % 4, 0u) << row;
    }
    EXPECT_GT(lines, 1000u);
  }
}

TEST(SeedDocuments, ShapeOfEverySet) {
  // Valuations and life events have random-style ids: the third group starts with the version
  // digit 4 and the fourth with the variant digit 8, 9, a or b.
  const std::regex v4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  // Readable ids from the slot's group digit and a running number, the same in every set.
  const std::regex institution_id(R"(([1-5])\1{7}-\1{4}-\1{4}-\1{4}-\1{9}00[1-9])");
  // The back reference \1 repeats the captured group digit, so an id that mixes two groups, such
  // as one starting with 1s and ending in 2s, doesn't match.
  const std::regex category_id(R"(([1-5])\1{7}-0000-0000-0000-\1{9}00[1-9])");
  const std::regex asset_id(R"(([1-5])0000000-0000-0000-0000-000000000\1[0-9]{2})");
  for (const Expected& e : kSets) {
    SCOPED_TRACE(e.file);
    const std::string text = committed(e.file);
    const ordered_json d = ordered_json::parse(text);
    EXPECT_EQ(keys(d), (std::vector<std::string>{"version", "timestamp", "base_currency", "institutions",
                                                 "categories", "assets", "snapshots", "life_events"}));
    EXPECT_EQ(d["version"], "1.0");
    EXPECT_EQ(d["timestamp"], "2026-04-06T00:00:00Z");
    EXPECT_EQ(d["base_currency"], e.currency);
    // These sizes are asserted, not just expected, because the loops below index the arrays by the
    // table's counts.
    ASSERT_EQ(d["institutions"].size(), e.institutions);
    ASSERT_EQ(d["categories"].size(), e.categories);
    ASSERT_EQ(d["assets"].size(), e.assets);
    ASSERT_EQ(d["snapshots"].size(), e.valuations);
    ASSERT_EQ(d["life_events"].size(), e.events);

    // Institutions: the slots in order, numbered within their group.
    std::vector<std::string> line_up = {"bank/bank",     "bank/bank",        "wallet/wallet",
                                        "wallet/wallet", "securities/chart", "securities/chart",
                                        "bank/home"};
    // Sets with eight institutions have the crypto exchange as the last one; sets with seven end
    // at bank/home.
    if (e.institutions == 8) line_up.push_back("crypto_exchange/chart");
    for (std::size_t i = 0; i < line_up.size(); ++i) {
      const auto& inst = d["institutions"][i];
      EXPECT_EQ(inst["institution_type"].get<std::string>() + "/" + inst["icon"].get<std::string>(),
                line_up[i]);
      EXPECT_EQ(inst["sort_order"], i);
      EXPECT_EQ(inst["is_visible"], true);
      EXPECT_TRUE(std::regex_match(inst["id"].get<std::string>(), institution_id)) << inst["id"];
    }
    EXPECT_EQ(d["institutions"][0]["id"], "11111111-1111-1111-1111-111111111001");
    EXPECT_EQ(d["institutions"][1]["id"], "11111111-1111-1111-1111-111111111002");
    EXPECT_EQ(d["institutions"][2]["id"], "22222222-2222-2222-2222-222222222001");
    EXPECT_EQ(d["institutions"][6]["id"], "44444444-4444-4444-4444-444444444001");
    EXPECT_EQ(d["categories"][0]["id"], "11111111-0000-0000-0000-111111111001");
    EXPECT_EQ(d["assets"][0]["id"], "10000000-0000-0000-0000-000000000101");

    // Maps an institution id to the categories seen so far. The value before the increment is the
    // sort_order expected next, so numbering restarts at 0 for each institution, and the final
    // value is its category count.
    std::map<std::string, int> per_institution;
    for (const auto& cat : d["categories"]) {
      EXPECT_TRUE(std::regex_match(cat["id"].get<std::string>(), category_id)) << cat["id"];
      // The first character of an id is its group digit, so this ties a category to the group of
      // its institution. The assets are tied to their categories the same way below.
      EXPECT_EQ(cat["id"].get<std::string>()[0], cat["institution_id"].get<std::string>()[0]);
      EXPECT_EQ(cat["sort_order"], per_institution[cat["institution_id"]]++);
    }
    for (const auto& [id, count] : per_institution) EXPECT_THAT(count, ::testing::AnyOf(1, 2)) << id;
    // As many distinct institution ids as institutions, so none may be left without a category.
    EXPECT_EQ(per_institution.size(), e.institutions);

    // Assets: thirteen keys, one liability, the reader's liquidity texts.
    std::size_t liabilities = 0, foreign = 0;
    // Ids in document order, used below as the order that the valuations of each date must follow.
    std::vector<std::string> asset_order;
    for (const auto& a : d["assets"]) {
      EXPECT_EQ(keys(a),
                (std::vector<std::string>{"id", "category_id", "name", "currency", "unit", "current_quantity",
                                          "current_unit_price", "current_market_value", "status", "tags",
                                          "nature", "liquidity", "risk"}));
      EXPECT_EQ(a["status"], "active");
      EXPECT_THAT(a["tags"].size(), ::testing::AllOf(::testing::Ge(2u), ::testing::Le(4u)));
      EXPECT_THAT(a["liquidity"].get<std::string>(), ::testing::AnyOf("fluid", "fixed", "low"));
      EXPECT_THAT(a["risk"].get<std::string>(), ::testing::AnyOf("low", "medium", "high"));
      liabilities += a["nature"] == "liability";
      if (a["nature"] == "liability") {
        EXPECT_EQ(a["liquidity"], "fixed");
      }
      foreign += a["currency"] != e.currency;
      // USD is the only foreign currency allowed, which is why a single rate per date is enough in
      // the valuation check.
      if (a["currency"] != e.currency) {
        EXPECT_EQ(a["currency"], "USD");
      }
      EXPECT_TRUE(std::regex_match(a["id"].get<std::string>(), asset_id)) << a["id"];
      EXPECT_EQ(a["id"].get<std::string>()[0], a["category_id"].get<std::string>()[0]);
      asset_order.push_back(a["id"]);
    }
    EXPECT_EQ(liabilities, 1u);
    EXPECT_EQ(foreign, e.foreign);

    // Valuations: date by date, assets in order within a date, amount = quantity × price to two places.
    const auto quantities = numbers_of(text, "quantity");
    // Taken from the text because a parsed double no longer shows how the number was written.
    // Entry i belongs to snapshot i, as both follow document order.
    const auto prices = numbers_of(text, "unit_price");
    const auto amounts = numbers_of(text, "amount");
    ASSERT_EQ(amounts.size(), e.valuations);
    std::map<std::string, double> rate_on;
    for (std::size_t i = 0; i < e.valuations; ++i) {
      const auto& s = d["snapshots"][i];
      // The list is a grid of dates by assets. With 15 assets, entry 37 is slot 7 of point 2. Two
      // points make a month, beginning in February 2025: point 2 is 2025-03-01, point 21 is
      // 2025-12-15, and from point 22 on the year is 2026, so point 23 is 2026-01-15.
      const std::size_t slot = i % e.assets, point = i / e.assets;
      ASSERT_EQ(s["asset_id"], asset_order[slot]);
      const std::string date =
          fmt::format("{}-{:02}-{:02}", 2025 + point / 22, (point / 2 + 1) % 12 + 1, point % 2 == 0 ? 1 : 15);
      ASSERT_EQ(s["snapshot_date"], date);
      EXPECT_TRUE(std::regex_match(s["id"].get<std::string>(), v4)) << s["id"];
      EXPECT_EQ(s["created_at"], date + "T10:00:00Z");
      EXPECT_EQ(s["updated_at"], date + "T10:00:00Z");
      EXPECT_EQ(s["currency"], d["assets"][slot]["currency"]);
      // A foreign holding carries the dated rate into the base currency, one set of rates a date.
      if (s["currency"] == e.currency) {
        EXPECT_EQ(s["exchange_rate"], 1);
      } else {
        EXPECT_NE(s["exchange_rate"], 1);
        // try_emplace keeps the first rate seen for a date and returns the stored entry, so later
        // foreign holdings of that date are compared with the first one.
        const auto [known, added] = rate_on.try_emplace(date, s["exchange_rate"].get<double>());
        EXPECT_EQ(known->second, s["exchange_rate"].get<double>()) << date;
      }
      EXPECT_EQ(s["note"], point == 0 ? ordered_json(e.first_note) : ordered_json(nullptr));
      // The product of two hundredths is in ten-thousandths; adding 50 and dividing by 100 rounds
      // half up to hundredths. For 12.5 x 3.33, 1250 * 333 = 416250 gives 4163, or 41.63. Integers
      // avoid the binary rounding that doubles would bring to such ties.
      const std::int64_t product = hundredths(quantities[i]) * hundredths(prices[i]);
      EXPECT_EQ(hundredths(amounts[i]), (product + 50) / 100) << quantities[i] << " x " << prices[i];
    }
    // A literal end date pins the schedule independently of the formula above, and it is the date
    // that the net worth figures refer to.
    EXPECT_EQ(d["snapshots"][e.valuations - 1]["snapshot_date"], "2026-01-15");

    for (const auto& ev : d["life_events"]) {
      EXPECT_TRUE(std::regex_match(ev["id"].get<std::string>(), v4)) << ev["id"];
      EXPECT_EQ(ev["created_at"], ev["event_date"].get<std::string>() + "T00:00:00Z");
      EXPECT_FALSE(ev["description"].get<std::string>().empty());
    }
    EXPECT_THAT(d["life_events"][0]["event_date"].get<std::string>(),
                ::testing::AnyOf(::testing::StartsWith("2022"), ::testing::StartsWith("2023")));
    EXPECT_EQ(d["life_events"][5]["event_date"], "2026-01-01");
  }
}

// Each set gets its own folder and database, so records of one can't add to the counts of the
// next. The schema must exist before the restore, and the backup built afterwards shows what was
// really stored.
TEST(SeedDocuments, EachLoadsWithItsCountsAndEveryAssetHoldsItsLastValuation) {
  platform::log::Capture quiet(platform::log::Filter::Warn);
  for (const Expected& e : kSets) {
    SCOPED_TRACE(e.file);
    zantel_test::TempDir dir;
    const auto path = dir.path() / "sandbox_data.db";
    ASSERT_TRUE(infra::db::init_db(path));
    auto loaded = service::data_service::restore_backup(path, document(e.set));
    ASSERT_TRUE(loaded) << loaded.error().full();
    auto stored = service::data_service::build_backup(path);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->base_currency, e.currency);
    EXPECT_EQ(stored->institutions.size(), e.institutions);
    EXPECT_EQ(stored->categories.size(), e.categories);
    EXPECT_EQ(stored->assets.size(), e.assets);
    EXPECT_EQ(stored->snapshots.size(), e.valuations);
    EXPECT_EQ(stored->life_events.size(), e.events);
    for (const auto& asset : stored->assets) {
      SCOPED_TRACE(asset.name);
      // Looks for the asset's valuation on the final date. The assertion on the result must come
      // before last is dereferenced, as a miss yields the end iterator.
      const auto last = std::ranges::find_if(stored->snapshots, [&](const model::AssetSnapshot& s) {
        return s.asset_id == asset.id && s.snapshot_date.to_string() == "2026-01-15";
      });
      ASSERT_NE(last, stored->snapshots.end());
      EXPECT_EQ(asset.status, model::AssetStatus::Active);
      // Exact equality is intended: the position has to be the last valuation's own figure
      // converted to double, not a recomputed one.
      EXPECT_EQ(asset.current_quantity, last->quantity.to_double());
      EXPECT_EQ(asset.current_unit_price, last->unit_price.to_double());
    }

    // The overview and the timeline count foreign holdings at their rates, in the base currency.
    auto db = infra::db::open_connection(path);
    ASSERT_TRUE(db);
    auto overview =
        service::portfolio::compute_portfolio_overview(*db, service::portfolio::kDefaultStaleDays);
    ASSERT_TRUE(overview) << overview.error().full();
    // The tolerance is half a hundredth, enough for summing doubles but too small to hide a
    // difference of 0.01.
    EXPECT_NEAR(overview->summary.net_worth, e.net_worth, 0.005);
    auto timeline = service::analytics_service::get_wealth_timeline(*db, std::nullopt);
    ASSERT_TRUE(timeline && !timeline->empty());
    EXPECT_EQ(timeline->back().date.to_string(), "2026-01-15");
    // The timeline reaches its total by a separate service call, so both must agree with the same
    // expected figure.
    EXPECT_NEAR(timeline->back().total_base_amount.to_double(), e.net_worth, 0.005);
  }
}

TEST(SeedDocuments, TheLanguageCodePicksTheSet) {
  struct Case {
    std::optional<std::string> code;
    SeedSet set;
  };
  // No code at all means Simplified Chinese, but an empty or unknown one means English. Letter
  // case and "_" in place of "-" make no difference. Chinese is Traditional with TW or Hant, so
  // zh-HK alone stays Simplified while zh-Hant-HK doesn't. The Kelvin sign lower-cases to a plain
  // k under Unicode rules, so with an o after it the code reads as ko; alone it is just k and
  // falls to English.
  const Case cases[] = {
      {std::nullopt, SeedSet::SimplifiedChinese},
      {"zh", SeedSet::SimplifiedChinese},
      {"zh-CN", SeedSet::SimplifiedChinese},
      {"zh-HK", SeedSet::SimplifiedChinese},
      {"ZH", SeedSet::SimplifiedChinese},
      {"zh-TW", SeedSet::TraditionalChinese},
      {"zh-Hant", SeedSet::TraditionalChinese},
      {"zh-Hant-HK", SeedSet::TraditionalChinese},
      {"zh-Hant-TW", SeedSet::TraditionalChinese},
      {"zh_HANT", SeedSet::TraditionalChinese},
      {"ZH-tw", SeedSet::TraditionalChinese},
      {"ja", SeedSet::Japanese},
      {"ja-JP", SeedSet::Japanese},
      {"ko", SeedSet::Korean},
      {"ko-KR", SeedSet::Korean},
      {"\u212Ao", SeedSet::Korean},  // Kelvin sign
      {"\u212A", SeedSet::English},
      {"en", SeedSet::English},
      {"en-US", SeedSet::English},
      {"fr", SeedSet::English},
      {"", SeedSet::English},
      {"z", SeedSet::English},
      {"zh_hans", SeedSet::SimplifiedChinese},
      {"\u00C9s", SeedSet::English},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(set_for_locale(c.code), c.set) << c.code.value_or("none");
    // Checks that the shortcut from code to text agrees with choosing the set and then fetching
    // its document.
    EXPECT_EQ(seed_json_for_locale(c.code), document(c.set)) << c.code.value_or("none");
  }
}

// Overwriting one result must leave the next call's text complete.
TEST(SeedDocuments, EachCallHandsOutItsOwnCopy) {
  std::string first = seed_json_for_locale("en");
  first.assign("changed");
  EXPECT_EQ(seed_json_for_locale("en"), document(SeedSet::English));
}

}  // namespace
}  // namespace zantel_lib::service::sandbox_seeds
