/*
 * Runs the asset commands against the fixture's database and checks three things after a call: its
 * answer or error text, the rows then stored, and the events emitted. Valuations link the tests: a
 * create or an update that changes enough records one for today, its failure undoes the whole
 * call, and its presence blocks deletion. Where an exchange rate is needed, an environment
 * variable points the commands at a local HTTP server that answers, fails or stays silent.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "commands/asset_commands.h"
#include "commands/command_fixture.h"
#include "commands/currency_commands.h"
#include "infra/repo/snapshot_repo.h"
#include "model/snapshot_json.h"
#include "platform/time/clock.h"
#include "service/scoped_env.h"
#include "support/loopback_http_server.h"

namespace zantel_lib::commands::asset_commands {
namespace {

using model::Asset;
using nlohmann::json;
using platform::uuid::Uuid;

// Gives every test one institution with one category to hold its assets. The category is added
// while the fixture is being constructed, so the base class must have its database ready by the
// end of its own constructor.
class AssetCommandsTest : public zantel_test::CommandTest {
 protected:
  AssetCommandsTest() : category_(add_category(add_institution("bank"), "funds")) {}

  // Builds an asset as a caller sends it for creation, with the nil id, because the command
  // answers with the id it stored. The market value is passed separately and need not equal
  // quantity times price, which several tests rely on.
  Asset sent(std::string name, double quantity, double unit_price, double market_value) const {
    Asset asset = asset_in(category_, std::move(name));
    asset.id = Uuid::nil();
    asset.current_quantity = quantity;
    asset.current_unit_price = unit_price;
    asset.current_market_value = market_value;
    return asset;
  }
  // Creates through the command and reads the id from its JSON answer. An id that does not parse
  // is recorded as a failure and becomes nil, so the test goes on to its later checks.
  Uuid created(const Asset& asset) {
    const auto id = Uuid::parse(value(create_asset(app(), asset)).get<std::string>());
    EXPECT_TRUE(id);
    return id.value_or(Uuid::nil());
  }
  // Reads through a connection of its own, so it sees only what the command has committed. The
  // rows pass through the model's JSON writer, which gives quantities and amounts as texts and
  // lets a test compare exact digits. A failed read is recorded and gives an empty array.
  json valuations_of(const Uuid& id) {
    auto db = connection();
    auto rows = infra::repo::snapshot_repo::get_asset_snapshots(db, id);
    EXPECT_TRUE(rows);
    return json::parse(platform::json::to_text(rows.value_or(std::vector<model::AssetSnapshot>{})));
  }

  model::AssetCategory category_;
};

// The market value is sent as 0, yet the amount must be 0.25: it comes from 2.5 times 0.1, not
// from the value sent.
TEST_F(AssetCommandsTest, CreateRecordsAnExactFirstValuationForToday) {
  const Uuid id = created(sent("fund", 2.5, 0.1, 0));

  const json valuations = valuations_of(id);
  ASSERT_EQ(valuations.size(), 1u);
  // A date's JSON text begins with a quote, so the ten characters from position 1 are the date
  // alone.
  EXPECT_EQ(valuations[0]["snapshot_date"],
            platform::json::to_text(platform::time::today_local()).substr(1, 10));
  for (const auto& [key, text] : {std::pair{"quantity", "2.5"},
                                  {"unit_price", "0.1"},
                                  {"amount", "0.25"},
                                  {"exchange_rate", "1"},
                                  {"note", "创建资产"}}) {
    EXPECT_EQ(valuations[0][key], text) << key;
  }
  // The high half of byte 6 is a UUID's version. A 4 there marks a random id, which the nil id
  // sent could not be.
  EXPECT_EQ(id.bytes()[6] >> 4, 4);
}

TEST_F(AssetCommandsTest, OnlyAQuantityOrValueBeyondTheThresholdRecordsAValuation) {
  const struct {
    double quantity, unit_price, market_value;
    std::size_t valuations;
  } cases[] = {{0, 100, 0, 0}, {0.00005, 1, 0, 0}, {0.00011, 1, 0, 1}, {0, 1, 500, 1}};
  int n = 0;
  for (const auto& c : cases) {
    // The counter keeps the names distinct, since a name already taken in the category would be
    // refused.
    const Uuid id = created(sent("asset " + std::to_string(n++), c.quantity, c.unit_price, c.market_value));
    EXPECT_EQ(valuations_of(id).size(), c.valuations) << c.quantity << " " << c.market_value;
  }
  // Each of the four creates emits one event, whether or not it recorded a valuation.
  EXPECT_EQ(events(), std::vector<std::string>(4, kUiChange));
}

// The first valuation of a holding in another currency is at its rate into the base, never 1: as stored
// (CHF 8 and EUR 4 into the pivot make 2), else today's from the rate service; without one nothing is
// stored.
TEST_F(AssetCommandsTest, CreateValuesAForeignHoldingAtItsRateIntoTheBase) {
  {
    // The block closes this connection once the base currency and the two rates are stored, before
    // the commands run.
    auto db = connection();
    ASSERT_TRUE(
        db.execute("INSERT OR REPLACE INTO app_metadata (key, value) VALUES ('base_currency', 'EUR')"));
    for (const auto& [code, rate] : {std::pair{"CHF", "8"}, {"EUR", "4"}})
      ASSERT_TRUE(
          db.execute("INSERT INTO exchange_rates (currency_code, date, rate) VALUES (?1, '2025-01-01', ?2)",
                     {code, rate}));
  }
  auto in = [&](std::string name, std::string currency) {
    Asset asset = sent(std::move(name), 1, 4000, 4000);
    asset.currency = std::move(currency);
    return asset;
  };
  // USD has no stored rate, so its rate must come from here. The answer also offers CNY at 7.2,
  // and with EUR as the base only 0.9 is right.
  zantel_test::LoopbackHttpServer rates(
      zantel_test::reply(200, R"({"result":"success","rates":{"EUR":0.9,"CNY":7.2}})"));
  const zantel_test::ScopedEnv service("ZANTEL_RATE_SERVICE_URL", rates.url(""));
  for (const auto& [name, currency, rate] :
       {std::tuple{"francs", "CHF", "2"}, {"euros", "EUR", "1"}, {"dollars", "USD", "0.9"}}) {
    const json valuations = valuations_of(created(in(name, currency)));
    ASSERT_EQ(valuations.size(), 1u) << name;
    EXPECT_EQ(valuations[0]["exchange_rate"], rate) << name;
    // The amount stays in the holding's own currency, 1 times 4000, and is not multiplied by the
    // rate beside it.
    EXPECT_EQ(valuations[0]["amount"], "4000") << name;
  }
  // Only the dollars needed the service: the francs were valued from stored rates and the euros
  // are the base itself.
  EXPECT_EQ(rates.requests().size(), 1u);

  zantel_test::LoopbackHttpServer down(zantel_test::reply(500, "down"));
  // From here on the service answers 500, and GBP has no stored rate, so neither source can supply
  // one.
  const zantel_test::ScopedEnv gone("ZANTEL_RATE_SERVICE_URL", down.url(""));
  const std::string refused = error(create_asset(app(), in("pounds", "GBP")));
  EXPECT_NE(refused.find("No exchange rate from GBP to EUR is stored and today's could not be fetched"),
            std::string::npos)
      << refused;
  auto db = connection();
  // A failed query counts as the name being there, so the check cannot pass by way of an error.
  EXPECT_FALSE(infra::repo::asset_repo::asset_name_exists(db, category_.id, "pounds").value_or(true));
}

TEST_F(AssetCommandsTest, CreateRefusesANameTakenInTheSameCategory) {
  created(sent("fund", 0, 1, 0));
  EXPECT_EQ(error(create_asset(app(), sent("fund", 0, 1, 0))), "同一类别下已存在名为 \"fund\" 的资产");
  // The only event is the first create's; the refused one emits none.
  EXPECT_EQ(events(), std::vector<std::string>{kUiChange});
}

TEST_F(AssetCommandsTest, UpdateStoresDescriptionAsSentAndDerivesTheHolding) {
  const Uuid id = created(sent("fund", 10, 2, 20));
  // The edit starts from the stored row, so the fields the test leaves alone are sent back
  // unchanged.
  Asset edit = *stored_asset(id);

  edit.name = "renamed";
  edit.tags = {"long"};
  EXPECT_EQ(value(update_asset(app(), edit)), json());
  EXPECT_EQ(valuations_of(id).size(), 1u);  // below the threshold: stored as sent, no valuation
  EXPECT_EQ(stored_asset(id)->name, "renamed");

  // The step from 10 to 10.0002 is above the threshold that the renaming did not reach, so this
  // update records a valuation.
  edit.current_quantity = 10.0002;
  edit.cumulative_invested = 999;  // derived: the recomputation's value wins
  edit.status = model::AssetStatus::Hidden;
  EXPECT_EQ(value(update_asset(app(), edit)), json());
  const json valuations = valuations_of(id);
  ASSERT_EQ(valuations.size(), 1u);  // today's valuation, overwritten
  EXPECT_EQ(valuations[0]["quantity"], "10.0002");
  EXPECT_EQ(valuations[0]["note"], "资产变更");
  const Asset after = *stored_asset(id);
  EXPECT_EQ(after.current_quantity, 10.0002);
  EXPECT_NE(after.cumulative_invested, 999);
  // The status and tags are kept as sent although the same call recomputed the holding's figures.
  EXPECT_EQ(after.status, model::AssetStatus::Hidden);
  EXPECT_EQ(after.tags, std::vector<std::string>{"long"});
}

TEST_F(AssetCommandsTest, AValuationThatFailsUndoesTheWholeCall) {
  const Uuid held = created(sent("held", 10, 2, 20));
  // The trigger is part of the database's schema, so it outlives this temporary connection and
  // applies to the commands' own. It must come after the first create, whose valuation is itself
  // an insert.
  ASSERT_TRUE(connection().execute_batch(
      "CREATE TRIGGER refuse BEFORE INSERT ON asset_snapshots BEGIN SELECT RAISE(ABORT, 'refused'); END;"));

  EXPECT_EQ(error(create_asset(app(), sent("new", 5, 1, 5))), "refused");
  auto db = connection();
  // Only the asset created before the trigger is left: the row for "new" was undone together with
  // its refused valuation.
  EXPECT_EQ(
      *db.query_one("SELECT COUNT(*) FROM assets", {}, [](const auto& row) { return row.get_int64(0); }), 1);

  // today's valuation exists, so the update goes through the upsert's UPDATE: refuse that as well
  ASSERT_TRUE(db.execute_batch(
      "CREATE TRIGGER refuse_update BEFORE UPDATE ON asset_snapshots BEGIN SELECT RAISE(ABORT, 'refused'); "
      "END;"));
  Asset edit = *stored_asset(held);
  // The name goes into the same edit as the quantity, so finding the old name afterwards shows
  // that the asset's own row was undone too.
  edit.name = "renamed";
  edit.current_quantity = 12;
  EXPECT_EQ(error(update_asset(app(), edit)), "refused");
  const Asset after = *stored_asset(held);
  EXPECT_EQ(after.name, "held");
  EXPECT_EQ(after.current_quantity, 10);
  EXPECT_EQ(events(), std::vector<std::string>{kUiChange});
}

// An update does not turn into a create: an unknown id gives an error, no row and no event.
TEST_F(AssetCommandsTest, UpdateOfAnAssetNotStoredFailsAndEmitsNothing) {
  Asset ghost = sent("ghost", 1, 1, 1);
  ghost.id = *Uuid::parse("67e55044-10b1-426f-9247-bb680e5fe0c8");
  EXPECT_EQ(error(update_asset(app(), ghost)), "Asset not found: 67e55044-10b1-426f-9247-bb680e5fe0c8");
  EXPECT_FALSE(stored_asset(ghost.id));
  EXPECT_TRUE(events().empty());
}

TEST_F(AssetCommandsTest, DeleteIsRefusedWhileValuationsExist) {
  const Uuid valued = created(sent("valued", 1, 1, 1));
  // With neither quantity nor value, this asset gets no valuation and can therefore be deleted.
  const Uuid bare = created(sent("bare", 0, 1, 0));

  EXPECT_EQ(error(delete_asset(app(), valued.to_string())),
            "该资产已有历史快照记录，无法删除。请改为归档操作");
  EXPECT_EQ(value(delete_asset(app(), bare.to_string())), json());
  // An empty id is refused by the UUID parser, whose message is passed on unchanged.
  EXPECT_EQ(error(delete_asset(app(), "")), "invalid length: expected length 32 for simple format, found 0");
  EXPECT_TRUE(stored_asset(valued));
  EXPECT_FALSE(stored_asset(bare));
}

TEST_F(AssetCommandsTest, ReadsListEveryStatusWithBaseValues) {
  const Uuid id = created(sent("fund", 10, 2, 20));
  add_asset(category_, "archived", model::AssetStatus::Archived);

  const json one = value(get_asset(app(), id.to_string()));
  EXPECT_EQ(one["current_base_market_value"], 20);  // CNY in a CNY base: the value itself
  // A well-formed id that is not stored answers null, while the malformed one below is an error.
  EXPECT_EQ(value(get_asset(app(), Uuid::new_v4().to_string())), json());
  EXPECT_EQ(value(get_all_assets(app())).size(), 2u);
  EXPECT_EQ(value(get_assets_by_category(app(), category_.id.to_string())).size(), 2u);
  EXPECT_EQ(error(get_assets_by_category(app(), "{}")), "invalid group count: expected 5, found 1");
}

// A rate service that takes the connection and never answers holds no listing: three USD assets without a
// valuation list at once in their own values, a following command answers, USD is asked for once, and
// the page hears of it only when a rate came.
TEST_F(AssetCommandsTest, AListingNeverWaitsForTheRateService) {
  using std::chrono::steady_clock;
  constexpr auto kPrompt = std::chrono::seconds(5);  // a rate fetch alone may take 10 s
  std::vector<Uuid> ids;
  for (const char* name : {"a", "b", "c"}) {
    Asset asset = asset_in(category_, name);
    asset.currency = "USD";
    asset.current_market_value = 100;
    auto db = connection();
    // The assets go in through the repository because the create command would itself ask the
    // service for a USD rate and record valuations.
    ASSERT_TRUE(infra::repo::asset_repo::create_asset(db, asset));
    ids.push_back(asset.id);
  }
  {
    // The server lives only in this block. Its end takes the server away from the fetch still
    // waiting on it, which the checks after the block depend on.
    zantel_test::LoopbackHttpServer silent(zantel_test::no_answer());
    const zantel_test::ScopedEnv rates("ZANTEL_RATE_SERVICE_URL", silent.url(""));
    const auto began = steady_clock::now();
    const json listed = value(get_all_assets(app()));
    EXPECT_LT(steady_clock::now() - began, kPrompt) << "get_all_assets waited for the rate service";
    ASSERT_EQ(listed.size(), 3u);
    // Without a rate, the listing gives the asset's own 100 as its base value rather than failing.
    for (const json& asset : listed) EXPECT_EQ(asset["current_base_market_value"], 100);
    const auto next = steady_clock::now();
    EXPECT_EQ(value(currency_commands::get_base_currency(app())), json());
    EXPECT_EQ(value(get_asset(app(), ids[0].to_string()))["current_base_market_value"], 100);
    EXPECT_EQ(value(get_assets_by_category(app(), category_.id.to_string())).size(), 3u);
    EXPECT_LT(steady_clock::now() - next, kPrompt) << "the commands after the listing were held";
    // The request is sent apart from the listing and may arrive after it has returned, so the test
    // waits for it before counting.
    ASSERT_TRUE(silent.wait_for_requests(1));
    EXPECT_EQ(silent.requests().size(), 1u);
    EXPECT_TRUE(events().empty());
  }
  // The service has gone: the fetch under way fails and says so, and nothing is left running.
  const auto deadline = steady_clock::now() + std::chrono::seconds(60);
  // The failure is reported from outside this thread, so the log is polled every 20 ms for up to
  // 60 seconds. The check after the loop tells a message found from a deadline passed.
  while (!log_.contains("Failed to fetch exchange rate for USD->CNY") && steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(log_.contains("Failed to fetch exchange rate for USD->CNY"));
  EXPECT_TRUE(events().empty());
}

}  // namespace
}  // namespace zantel_lib::commands::asset_commands
