/*
 * Takes a portfolio through export and import on a real database file and compares what comes
 * back. Documents are built as JSON, changed where a test needs it, and handed as text to
 * restore_backup; the result is read through build_backup and parsed again. The fixture owns the
 * file, and the service functions get its path rather than a connection, so rows that a test
 * writes directly reach them through the file. Most comparisons drop the time stamps that each
 * export or import sets anew.
 */
#include "service/data_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "infra/db/db.h"
#include "infra/db/transaction.h"
#include "infra/repo/asset_repo.h"
#include "infra/repo/exchange_rate_repo.h"
#include "infra/repo/snapshot_repo.h"
#include "infra/test_db.h"
#include "model/backup_json.h"
#include "platform/decimal/decimal_test_support.h"
#include "platform/log/log_capture.h"
#include "service/snapshot_service.h"
#include "support/temp_dir.h"

namespace zantel_test {
namespace {

namespace zl = zantel_lib;
namespace data_service = zl::service::data_service;
using nlohmann::json;

// Well-formed version 4 UUIDs, so each parses wherever an id is expected. The refusal cases rely
// on this: kFund given as an institution id is read without complaint and fails only when the
// category is stored.
constexpr const char* kBank = "11111111-1111-4111-8111-111111111111";
constexpr const char* kSavings = "22222222-2222-4222-8222-222222222222";
constexpr const char* kFund = "33333333-3333-4333-8333-333333333333";
constexpr const char* kEmptyHidden = "44444444-4444-4444-8444-444444444444";
constexpr const char* kEmptyActive = "55555555-5555-4555-8555-555555555555";

// The amount is "0" whatever the quantity and price are, so an amount found after an import was
// computed and not copied. Quantity and price are texts while the rate is a JSON number; the
// import reads both forms.
json valuation(const char* id, const char* asset, const char* date, const char* quantity, const char* price) {
  return {{"id", id},
          {"asset_id", asset},
          {"snapshot_date", date},
          {"quantity", quantity},
          {"unit_price", price},
          {"amount", "0"},
          {"currency", "CNY"},
          {"exchange_rate", 1},
          {"note", nullptr},
          {"created_at", "2024-01-01T10:00:00Z"},
          {"updated_at", "2024-01-01T10:00:00Z"}};
}

// The position 7 × 7 = 49 agrees with none of the sample's valuations, so a figure of 7 or 49
// after an import means the position was not recomputed. There is no created_at, because the
// import sets it.
json asset(const char* id, const char* name, const char* status) {
  return {{"id", id},
          {"category_id", kSavings},
          {"name", name},
          {"currency", "CNY"},
          {"current_quantity", 7},
          {"current_unit_price", 7},
          {"current_market_value", 49},
          {"status", status},
          {"nature", "asset"},
          {"liquidity", "fluid"},
          {"risk", "low"},
          {"tags", {"a"}}};
}

// One of each record, an archived fund that still holds units, and two assets without valuations (one
// hidden).
json sample_document() {
  // The extra braces around a single record make a list of one; without them nlohmann would build
  // an object from the key and value pairs. Tests reach into the lists by index: snapshots 0 and 1
  // are both of the fund, the later date second.
  return {
      {"version", "1.0"},
      {"timestamp", "whenever"},
      {"base_currency", "USD"},
      {"institutions",
       {{{"id", kBank},
         {"name", "Harbour Bank"},
         {"institution_type", "bank"},
         {"icon", "bank"},
         {"sort_order", 0},
         {"is_visible", true}}}},
      {"categories", {{{"id", kSavings}, {"institution_id", kBank}, {"name", "Savings"}, {"sort_order", 0}}}},
      {"assets",
       {asset(kFund, "Fund", "archived"), asset(kEmptyHidden, "Hidden", "hidden"),
        asset(kEmptyActive, "Empty", "active")}},
      {"snapshots",
       {valuation("aaaaaaaa-0000-4000-8000-000000000001", kFund, "2024-02-01", "10", "1.5"),
        valuation("aaaaaaaa-0000-4000-8000-000000000002", kFund, "2024-03-01", "12", "2.25")}},
      {"life_events",
       {{{"id", "bbbbbbbb-0000-4000-8000-000000000001"},
         {"event_date", "2024-01-05"},
         {"title", "New job"},
         {"description", nullptr},
         {"created_at", "2024-01-05T00:00:00Z"},
         {"updated_at", "2024-01-06T00:00:00Z"}}}},
  };
}

class DataServiceTest : public ::testing::Test {
 protected:
  // EXPECT instead of ASSERT, because ASSERT returns from the function, which GoogleTest does not
  // allow in a constructor.
  DataServiceTest() { EXPECT_TRUE(zl::infra::db::init_db(path_)); }

  const std::filesystem::path& path() const { return path_; }
  // Opens a new connection on each call, so a block that has finished with it closes it at its
  // brace. The file must open, as the result is dereferenced unchecked.
  zl::infra::db::Connection connection() { return std::move(*zl::infra::db::open_connection(path_)); }

  // Goes through the document's text, so the checks see what a user's file would hold. A failed
  // build is recorded as a test failure and gives a null json.
  json exported() {
    auto document = data_service::build_backup(path_);
    EXPECT_TRUE(document) << document.error().full();
    return document ? json::parse(zl::platform::json::to_text(*document)) : json();
  }
  // The export without what every import sets anew: the time stamps of the export, of the assets'
  // and valuations' creation and of the valuations' update.
  json exported_records() {
    json document = exported();
    document.erase("timestamp");
    for (auto& a : document["assets"]) a.erase("created_at");
    // The stamps of life events stay in, because the import takes those from the document.
    for (auto& s : document["snapshots"]) s.erase("created_at"), s.erase("updated_at");
    return document;
  }
  void restore(const json& document) {
    // A failed ASSERT leaves only this helper; the calling test carries on after it.
    auto done = data_service::restore_backup(path_, document.dump());
    ASSERT_TRUE(done) << done.error().full();
  }

  zl::platform::log::Capture log_{zl::platform::log::Filter::Info};

 private:
  // Must stay above path_, which is built from it when the members are initialized in order of
  // declaration.
  TempDir dir_;
  std::filesystem::path path_ = dir_.path() / "zantel.db";
};

TEST_F(DataServiceTest, AFreshDatabaseExportsTheEmptyDocument) {
  auto document = data_service::build_backup(path());
  ASSERT_TRUE(document);
  // For example "2024-01-05T10:00:00.5+00:00": "20", eight characters of date, eight of time, an
  // optional fraction, and the offset written as +00:00 instead of Z.
  EXPECT_THAT(document->timestamp, ::testing::MatchesRegex(R"(20[0-9-]{8}T[0-9:]{8}(\.[0-9]+)?\+00:00)"));
  document->timestamp = "T";
  // Compared as text, so the order of the keys counts too; parsed json would sort them. The "CNY"
  // is the fallback, since a fresh database has no base currency set.
  EXPECT_EQ(zl::platform::json::to_text(*document),
            R"({"version":"1.0","timestamp":"T","base_currency":"CNY","institutions":[],"categories":[],)"
            R"("assets":[],"snapshots":[],"life_events":[]})");
}

// The text written as the rows are read is the document's own text, the time stamp apart, on an empty
// database, on one of every record (a note that needs escapes among the valuations) and on valuations
// whose stored texts are not as the records write them (they are written as read).
TEST_F(DataServiceTest, TheWrittenDocumentIsTheBuiltDocumentsText) {
  // Both sides are compared as text, because parsing would hide differences in escapes and key
  // order. Each export stamps its own time, so the built document takes over the stamp found in
  // the written one before the comparison.
  const auto same_text = [&] {
    auto written = data_service::write_backup(path());
    ASSERT_TRUE(written) << written.error().full();
    auto built = data_service::build_backup(path());
    ASSERT_TRUE(built);
    json stamped = json::parse(*written);
    built->timestamp = stamped["timestamp"].get<std::string>();
    EXPECT_EQ(*written, zl::platform::json::to_text(*built));
  };
  same_text();
  json document = sample_document();
  document["snapshots"][1]["note"] = "said \"hold\"\n\u2014 then sold";
  restore(document);
  same_text();
  // The edits add up, since each runs over all rows of the same database and keeps what the
  // earlier ones left in other columns. The second turns 2024-02-01 into 2024-2-1 and 2024-03-01
  // into 2024-3-1, so the two dates stay distinct.
  for (const char* edit :
       {"UPDATE asset_snapshots SET id = upper(id), quantity = '012.50', unit_price = '+2', amount = '-0.00'",
        "UPDATE asset_snapshots SET exchange_rate = '.5', snapshot_date = replace(snapshot_date, '-0', '-'), "
        "note = 'caf\u00e9'",
        "UPDATE asset_snapshots SET amount = '1.', unit_price = '79228162514264337593543950335'",
        "UPDATE asset_snapshots SET amount = '01', unit_price = '7922816251426433759354395033.5', quantity = "
        "'-0.0000000000000000000000000001'"}) {
    SCOPED_TRACE(edit);
    auto db = connection();
    ASSERT_TRUE(db.execute(edit));
    same_text();
  }
}

TEST_F(DataServiceTest, ImportRecomputesPositionsAndASecondRoundTripChangesNothing) {
  restore(sample_document());
  const json first = exported_records();
  EXPECT_EQ(first["base_currency"], "USD");
  EXPECT_EQ(first["institutions"], sample_document()["institutions"]);
  EXPECT_EQ(first["life_events"], sample_document()["life_events"]);
  ASSERT_EQ(first["snapshots"].size(), 2u);

  struct Expect {
    const char* id;
    const char* status;
    double quantity;
    double market_value;
  };
  // Positions follow the valuations; statuses stay the document's.
  for (const Expect& e : {Expect{kFund, "archived", 12, 27}, Expect{kEmptyHidden, "hidden", 0, 0},
                          Expect{kEmptyActive, "active", 0, 0}}) {
    SCOPED_TRACE(e.id);
    // Looked up by id, so the check does not depend on the order of the export.
    const auto found = std::ranges::find(first["assets"], json(e.id), [](const json& a) { return a["id"]; });
    ASSERT_NE(found, first["assets"].end());
    EXPECT_EQ((*found)["status"], e.status);
    EXPECT_EQ((*found)["current_quantity"], e.quantity);
    EXPECT_EQ((*found)["current_market_value"], e.market_value);
  }

  auto text = data_service::build_backup(path());
  ASSERT_TRUE(text);
  // The document goes back into the database it came from, where all its ids are already stored,
  // so the import has to replace the records and not add to them.
  ASSERT_TRUE(data_service::restore_backup(path(), zl::platform::json::to_text(*text)));
  EXPECT_EQ(exported_records(), first);
}

// A portfolio as the page's writers leave it, with statuses the user set against what the valuations
// say: importing its export gives back every asset, status and figures alike.
TEST_F(DataServiceTest, ImportingAnExportGivesBackEveryAsset) {
  // Supplies the institution and the category kSavings that the new assets below belong to.
  restore(sample_document());
  namespace asset_repo = zl::infra::repo::asset_repo;
  using Status = zl::model::AssetStatus;
  struct Valued {
    const char* date;
    const char* quantity;
    const char* price;
  };
  struct Holding {
    const char* name;
    std::vector<Valued> valuations;
    std::optional<Status> set_by_user;  // after the valuations
  };
  // "Sold out" and "Sold out, kept in view" have the same valuations, ending at 0, but the second
  // is set Active afterwards. An import that derived the status from the valuations would give
  // both the same one and lose the user's choice.
  const Holding holdings[] = {
      {"Bought and sold",
       {{"2024-01-01", "10", "100"}, {"2024-02-01", "15", "120"}, {"2024-03-01", "5", "130"}},
       std::nullopt},
      {"Archived while holding", {{"2024-01-01", "400", "120"}}, Status::Archived},
      {"Never valued", {}, std::nullopt},
      {"Sold out", {{"2024-01-01", "3", "10"}, {"2024-02-01", "0", "11"}}, std::nullopt},
      {"Sold out, kept in view", {{"2024-01-01", "3", "10"}, {"2024-02-01", "0", "11"}}, Status::Active},
      {"Hidden", {{"2024-01-01", "2", "50"}}, Status::Hidden},
      {"Hidden, never valued", {}, Status::Hidden},
  };
  {
    auto db = connection();
    for (const Holding& h : holdings) {
      zl::model::Asset asset;
      asset.id = zl::platform::uuid::Uuid::new_v4();
      asset.category_id = *zl::platform::uuid::Uuid::parse(kSavings);
      asset.name = h.name;
      asset.currency = "CNY";
      ASSERT_TRUE(asset_repo::create_asset(db, asset));
      for (const Valued& v : h.valuations) {
        ASSERT_TRUE(zl::service::snapshot_service::upsert_snapshot(
            db, asset.id, *zl::platform::time::Date::parse(v.date), zl::platform::test::dec(v.quantity),
            zl::platform::test::dec(v.price), "CNY", zl::platform::test::dec("1"), std::nullopt));
      }
      if (!h.set_by_user) continue;
      // Read back before the change, because the local asset still holds the values it was created
      // with and not the figures that the valuations gave the stored row.
      auto stored = asset_repo::get_asset(db, asset.id);
      ASSERT_TRUE(stored && *stored);
      (*stored)->status = *h.set_by_user;
      ASSERT_TRUE(asset_repo::update_asset(db, **stored));
    }
  }
  const json before = exported_records();
  // Seven holdings and the three assets of the sample, ten in all.
  ASSERT_EQ(before["assets"].size(), std::size(holdings) + 3);

  auto document = data_service::build_backup(path());
  ASSERT_TRUE(document);
  ASSERT_TRUE(data_service::restore_backup(path(), zl::platform::json::to_text(*document)));
  const json after = exported_records();
  ASSERT_EQ(after["assets"].size(), before["assets"].size());
  // Compared one at a time so that a failure names its asset. The index pairs the same asset on
  // both sides only if the two exports list them in the same order.
  for (std::size_t i = 0; i < before["assets"].size(); ++i) {
    SCOPED_TRACE(before["assets"][i]["name"].get<std::string>());
    EXPECT_EQ(after["assets"][i], before["assets"][i]);
  }
}

TEST_F(DataServiceTest, RefusedDocumentsLeaveTheDatabaseAsItWas) {
  restore(sample_document());
  const json before = exported_records();

  // Changes a fresh copy of the sample, so no case carries over a fault from another.
  const auto with = [](auto change) {
    json document = sample_document();
    change(document);
    return document.dump();
  };
  struct Case {
    std::string name;
    std::string text;
    std::string message;  // a prefix of the error's outermost message
  };
  const Case cases[] = {
      {"missing key", with([](json& d) { d.erase("life_events"); }), "missing field `life_events` at line 1"},
      {"not JSON", "backup", "expected value at line 1 column 1"},
      {"a time stamp without its offset",
       with([](json& d) { d["life_events"][0]["created_at"] = "2025-01-01 00:00:00"; }),
       R"(field `created_at`: premature end of input in string "2025-01-01 00:00:00" at line 1 column )"},
      {"a list that is not one", with([](json& d) { d["snapshots"] = nullptr; }),
       "field `snapshots`: invalid type: null, expected a sequence at line 1 column "},
      {"trailing text", sample_document().dump() + " {}", "trailing characters at line 1"},
      {"unknown institution", with([](json& d) { d["categories"][0]["institution_id"] = kFund; }),
       "Failed to create category"},
      {"unknown category", with([](json& d) { d["assets"][1]["category_id"] = kBank; }),
       "Failed to create asset"},
      {"unknown asset", with([](json& d) { d["snapshots"][1]["asset_id"] = kBank; }),
       "FOREIGN KEY constraint"},
      {"duplicate institution", with([](json& d) { d["institutions"].push_back(d["institutions"][0]); }),
       "Failed to create institution"},
      {"duplicate asset", with([](json& d) { d["assets"].push_back(d["assets"][0]); }),
       "Failed to create asset"},
      // A rate is a positive number whose converted amount fits the decimal range, as at every door.
      {"a rate of 0", with([](json& d) { d["snapshots"][0]["exchange_rate"] = "0"; }),
       "Valuation of asset 33333333-3333-4333-8333-333333333333 on 2024-02-01 refused"},
      {"a negative rate", with([](json& d) { d["snapshots"][1]["exchange_rate"] = "-7.2"; }),
       "Valuation of asset 33333333-3333-4333-8333-333333333333 on 2024-03-01 refused"},
      {"a rate beyond what the amount can be converted at",
       with([](json& d) { d["snapshots"][1]["exchange_rate"] = "79228162514264337593543950335"; }),
       "Valuation of asset 33333333-3333-4333-8333-333333333333 on 2024-03-01 refused"},
      {"valuation id reused for another date",
       with([](json& d) { d["snapshots"][1]["id"] = d["snapshots"][0]["id"]; }), "UNIQUE constraint failed"},
      // With two faults, the whole text is read before any valuation is refused, and every valuation is
      // checked before the database is touched.
      {"a refused rate and text after the document",
       with([](json& d) { d["snapshots"][0]["exchange_rate"] = "0"; }) + " {}",
       "trailing characters at line 1"},
      {"a refused rate and an unreadable life event", with([](json& d) {
         d["snapshots"][0]["exchange_rate"] = "0";
         d["life_events"][0]["created_at"] = "2025-01-01 00:00:00";
       }),
       "field `created_at`: premature end of input"},
      {"a refused rate and an unknown institution before it", with([](json& d) {
         // This fault shows only when the category is stored. Getting the valuation's message
         // instead proves that the rates are checked before the first record is written.
         d["categories"][0]["institution_id"] = kFund;
         d["snapshots"][1]["exchange_rate"] = "0";
       }),
       "Valuation of asset 33333333-3333-4333-8333-333333333333 on 2024-03-01 refused"},
      {"two refused rates", with([](json& d) {
         // Both rates are refused, and the error names the first one in the document's order, that
         // of 2024-02-01.
         d["snapshots"][0]["exchange_rate"] = "-1";
         d["snapshots"][1]["exchange_rate"] = "0";
       }),
       "Valuation of asset 33333333-3333-4333-8333-333333333333 on 2024-02-01 refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto refused = data_service::restore_backup(path(), c.text);
    ASSERT_FALSE(refused);
    EXPECT_THAT(refused.error().message(), ::testing::StartsWith(c.message));
    // All cases share one database, so this also makes sure that the next case starts from the
    // same records.
    EXPECT_EQ(exported_records(), before);
  }
}

// The amount stored is quantity × unit price, as the page and the MCP writes store it, whatever the
// document says.
TEST_F(DataServiceTest, ImportStoresEachAmountAsQuantityTimesUnitPrice) {
  json document = sample_document();
  document["snapshots"][1]["amount"] = "999";
  restore(document);
  const json stored = exported();
  ASSERT_EQ(stored["snapshots"].size(), 2u);
  // The product keeps the decimal places of its factors: 10 × 1.5 gives "15.0" and 12 × 2.25 gives
  // "27.00". The document's "0" and "999" are both ignored.
  EXPECT_EQ(stored["snapshots"][0]["amount"], "15.0");
  EXPECT_EQ(stored["snapshots"][1]["amount"], "27.00");
}

TEST_F(DataServiceTest, ValuationsOfOneAssetAndDateMergeIntoTheFirstRow) {
  json document = sample_document();
  // Both valuations now fall on the same asset and date. The stored row keeps the id of the first
  // and takes the quantity and note of the second.
  document["snapshots"][1]["snapshot_date"] = "2024-02-01";
  document["snapshots"][1]["note"] = "second";
  // The base currency may be missing, unlike life_events, whose absence is an error. An unknown
  // key is skipped.
  document.erase("base_currency");
  document["extra"] = {{"ignored", true}};
  restore(document);

  const json stored = exported();
  ASSERT_EQ(stored["snapshots"].size(), 1u);
  EXPECT_EQ(stored["snapshots"][0]["id"], "aaaaaaaa-0000-4000-8000-000000000001");
  EXPECT_EQ(stored["snapshots"][0]["quantity"], "12");
  EXPECT_EQ(stored["snapshots"][0]["note"], "second");
  EXPECT_EQ(stored["base_currency"], "CNY");
  // The "CNY" in the export is only the fallback; the import stored no base currency, so one can
  // still be chosen.
  EXPECT_EQ(data_service::read_base_currency(path()).value(), std::nullopt);
}

TEST_F(DataServiceTest, ClearKeepsStoredRatesAndUnsetsTheBaseCurrency) {
  restore(sample_document());
  {
    auto db = connection();
    // Exchange rates are not part of the document, so an import could not bring this one back.
    ASSERT_TRUE(zl::infra::repo::exchange_rate_repo::save_rate(
        db, {"USD", *zl::platform::time::Date::parse("2024-01-01"), zl::platform::test::dec("7.1")}));
  }
  ASSERT_EQ(data_service::read_base_currency(path()).value(), "USD");

  ASSERT_TRUE(data_service::clear_all_data(path()));
  EXPECT_EQ(data_service::read_base_currency(path()).value(), std::nullopt);
  json after = exported();
  after.erase("timestamp");
  EXPECT_EQ(after, json::parse(R"({"version":"1.0","base_currency":"CNY","institutions":[],"categories":[],)"
                               R"("assets":[],"snapshots":[],"life_events":[]})"));
  auto db = connection();
  // value() yields an optional here, which is true only if the rate's row is still there.
  EXPECT_TRUE(
      zl::infra::repo::exchange_rate_repo::get_rate(db, "USD", *zl::platform::time::Date::parse("2024-01-01"))
          .value());
}

TEST_F(DataServiceTest, AFailedRecomputationIsLoggedAndKeepsTheDocumentsPosition) {
  {
    auto db = connection();
    // The trigger blocks updates of the fund but not inserts. The import can therefore store the
    // asset as the document has it, and only the later recomputation fails.
    ASSERT_TRUE(
        db.execute_batch("CREATE TRIGGER frozen BEFORE UPDATE ON assets WHEN OLD.name = 'Fund' "
                         "BEGIN SELECT RAISE(ABORT, 'frozen asset'); END;"));
  }
  restore(sample_document());
  const json stored = exported();
  // A working recomputation would have given 12.
  EXPECT_EQ(stored["assets"][0]["current_quantity"], 7);
  EXPECT_EQ(stored["assets"][0]["status"], "archived");
  EXPECT_EQ(stored["assets"][2]["current_quantity"], 0);  // the others are still recomputed
  const auto records = log_.records();
  // The warning must name the asset by its id and carry the database's own reason.
  EXPECT_TRUE(std::ranges::any_of(records, [](const zl::platform::log::Record& r) {
    return r.level == zl::platform::log::Level::Warn && r.message.find(kFund) != std::string::npos &&
           r.message.find("frozen asset") != std::string::npos;
  }));
}

// Each commit adds an asset with its valuation and deletes the one added before, so the database keeps
// its size however long the exports take; an export that read them in separate statements could hold a
// valuation without its asset, which its own import refuses.
TEST_F(DataServiceTest, AnExportTakenDuringWritesImportsElsewhere) {
  restore(sample_document());
  // The jthread asks its loop to stop and joins it on every way out of the test.
  std::jthread writer([&](std::stop_token stop) {
    // The thread uses a connection of its own and never shares it with the exports.
    auto db = connection();
    // Commits that wait on no disk flush hold the file's write lock for moments only: on a machine whose
    // disk is busy, flushed commits kept it nearly all the time, and an export starting then waited for
    // a gap past its busy timeout ("database is locked").
    ASSERT_TRUE(db.execute("PRAGMA synchronous = OFF"));
    // Changes only after a commit, so after a failed round it still names the asset that is stored
    // and has to be deleted next.
    std::optional<zl::platform::uuid::Uuid> previous;
    for (int n = 0; !stop.stop_requested(); ++n) {
      auto scope = zl::infra::db::Transaction::begin(db);
      // Another connection may hold the lock at this moment; the round is skipped and the loop
      // checks for a stop before it tries again.
      if (!scope) continue;
      zl::model::Asset added;
      added.id = zl::platform::uuid::Uuid::new_v4();
      added.category_id = *zl::platform::uuid::Uuid::parse(kSavings);
      added.name = "Added " + std::to_string(n);
      added.currency = "CNY";
      zl::model::AssetSnapshot held;
      held.id = zl::platform::uuid::Uuid::new_v4();
      held.asset_id = added.id;
      held.snapshot_date = *zl::platform::time::Date::parse("2024-04-01");
      held.currency = "CNY";
      held.exchange_rate = zl::platform::Decimal::from_json_integer(1);
      // The steps run in this order because the valuation needs its asset to exist. If one fails,
      // the commit is not reached and previous stays as it was.
      if (zl::infra::repo::asset_repo::create_asset(db, added) &&
          zl::infra::repo::snapshot_repo::upsert_asset_snapshot(db, held) &&
          (!previous || zl::infra::repo::asset_repo::delete_asset(db, *previous)) && scope->commit())
        previous = added.id;
      // Leaves the readers room between commits.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  TempDir other;
  // A second file, so the imports neither replace the data being exported nor compete with the
  // writer for its lock.
  const auto copy = other.path() / "copy.db";
  ASSERT_TRUE(zl::infra::db::init_db(copy));
  // Repeated because a single export might fall between two commits and prove nothing.
  for (int i = 0; i < 40; ++i) {
    auto document = data_service::build_backup(path());
    ASSERT_TRUE(document) << document.error().full();
    // The sample has three assets and two valuations, and an added asset brings one valuation, so
    // a consistent export holds 3 and 2 or 4 and 3. Any other difference means that the two lists
    // were read from different states.
    EXPECT_EQ(document->assets.size(), document->snapshots.size() + 1);
    auto imported = data_service::restore_backup(copy, zl::platform::json::to_text(*document));
    ASSERT_TRUE(imported) << imported.error().full();
  }
}

}  // namespace
}  // namespace zantel_test
