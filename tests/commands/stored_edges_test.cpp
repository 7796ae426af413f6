// Every stored date and time stamp, written at the first and the last day of the four-digit years
// through the commands that store it, reads back through the commands that list it; one step past
// either end is refused with the invalid-value error before the database file changes.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "commands/command_args.h"
#include "commands/command_fixture.h"
#include "commands/command_table.h"
#include "infra/repo/exchange_rate_repo.h"
#include "service/async_guard.h"

namespace zantel_lib::commands {
namespace {

using nlohmann::json;

constexpr const char* kFirstDay = "0000-01-01";
constexpr const char* kLastDay = "9999-12-31";
constexpr const char* kFirstInstant = "0000-01-01T00:00:00Z";
constexpr const char* kLastInstant = "9999-12-31T23:59:59.999999999Z";

std::string outside(std::string_view text, std::string_view expected) {
  return fmt::format(R"(invalid value: string "{}", expected {})", text, expected);
}
std::string outside_days(std::string_view text) {
  return outside(text, "a date in the years 0000 to 9999");
}
std::string outside_instants(std::string_view text) {
  return outside(text, "a date and time in UTC in the years 0000 to 9999");
}

class StoredEdgesTest : public zantel_test::CommandTest {
 protected:
  StoredEdgesTest() : asset_(add_asset(add_category(add_institution("Harbour Bank"), "Cash"), "Wallet")) {}

  // Through the command table, as the page's call arrives.
  Outcome call(std::string_view name, const json& arguments) {
    const auto handle = app();
    const Command* command = find_command(name);
    return command->invoke(args::Call{command->name, arguments, handle});
  }
  std::string db_bytes() {
    const auto path = *service::async_guard::timed_lock(app().state<AppState>().current_db_path);
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  json valuation(std::string_view id, std::string_view date) const {
    return {{"id", id},
            {"asset_id", asset_.id.to_string()},
            {"snapshot_date", date},
            {"quantity", "1"},
            {"unit_price", "2"},
            {"amount", "2"},
            {"currency", "CNY"},
            {"exchange_rate", "1"},
            {"note", nullptr},
            {"created_at", "2024-01-01 00:00:00"},
            {"updated_at", "2024-01-01 00:00:00"}};
  }
  static json life_event(std::string_view id, std::string_view date, std::string_view created,
                         std::string_view updated) {
    return {{"id", id},
            {"event_date", date},
            {"title", "edge"},
            {"description", nullptr},
            {"created_at", created},
            {"updated_at", updated}};
  }
  json whole_snapshot(std::string_view id, std::string_view timestamp) const {
    return {{"snapshot", {{"id", id}, {"timestamp", timestamp}, {"note", nullptr}}},
            {"records",
             {{{"snapshot_id", id},
               {"asset_id", asset_.id.to_string()},
               {"original_amount", "1"},
               {"currency", "CNY"},
               {"exchange_rate", "1"},
               {"base_amount", "1"}}}}};
  }
  json upsert(std::string_view date) const {
    return {{"input",
             {{"asset_id", asset_.id.to_string()},
              {"snapshot_date", date},
              {"quantity", "1"},
              {"unit_price", "3"},
              {"currency", "CNY"},
              {"exchange_rate", "1"}}}};
  }

  model::Asset asset_;
};

TEST_F(StoredEdgesTest, TheEdgesOfTheYearsAreStoredAndReadBack) {
  json backup = value(call("export_data", json::object()));
  backup["snapshots"] = {valuation("11111111-1111-4111-8111-111111111111", kFirstDay),
                         valuation("22222222-2222-4222-8222-222222222222", kLastDay)};
  backup["life_events"] = {
      life_event("33333333-3333-4333-8333-333333333333", kFirstDay, kFirstInstant, kLastInstant),
      // The offset carries the local clock into the next year; the UTC instant is still the last one.
      life_event("44444444-4444-4444-8444-444444444444", kLastDay, "+10000-01-01T00:59:59.999999999+01:00",
                 "0000-01-01T00:00:00-00:30")};
  ASSERT_EQ(value(call("import_data", {{"json", backup.dump()}})), json(nullptr));

  const json exported = value(call("export_data", json::object()));
  ASSERT_EQ(exported["snapshots"].size(), 2u);
  EXPECT_EQ(exported["snapshots"][0]["snapshot_date"], kFirstDay);
  EXPECT_EQ(exported["snapshots"][1]["snapshot_date"], kLastDay);
  const json events = value(call("list_life_events", json::object()));
  EXPECT_EQ(exported["life_events"], events);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["event_date"], kFirstDay);
  EXPECT_EQ(events[0]["created_at"], kFirstInstant);
  EXPECT_EQ(events[0]["updated_at"], kLastInstant);
  EXPECT_EQ(events[1]["event_date"], kLastDay);
  EXPECT_EQ(events[1]["created_at"], "9999-12-31T23:59:59.999999999Z");
  EXPECT_EQ(events[1]["updated_at"], "0000-01-01T00:30:00Z");

  // The page's own writers of the same columns.
  ASSERT_TRUE(call("add_life_event", {{"params", {{"event_date", kLastDay}, {"title", "late"}}}}));
  const json early =
      value(call("add_life_event", {{"params", {{"event_date", "2024-01-01"}, {"title", "x"}}}}));
  ASSERT_TRUE(call("update_life_event", {{"id", early["id"]}, {"params", {{"event_date", kFirstDay}}}}));
  const json listed = value(call("list_life_events", json::object()));
  ASSERT_EQ(listed.size(), 4u);
  EXPECT_EQ(listed[0]["event_date"], kFirstDay);
  EXPECT_EQ(listed[3]["event_date"], kLastDay);

  ASSERT_TRUE(call("upsert_snapshot", upsert(kFirstDay)));
  ASSERT_TRUE(call("upsert_snapshot", upsert(kLastDay)));
  const json valuations = value(call("get_asset_snapshots", {{"assetId", asset_.id.to_string()}}));
  ASSERT_EQ(valuations.size(), 2u);
  EXPECT_EQ(valuations[0]["unit_price"], "3");
  EXPECT_EQ(valuations[1]["unit_price"], "3");

  ASSERT_TRUE(call("record_snapshot", whole_snapshot("55555555-5555-4555-8555-555555555555", kFirstInstant)));
  ASSERT_TRUE(call("record_snapshot", whole_snapshot("66666666-6666-4666-8666-666666666666", kLastInstant)));
  const json history = value(call("get_snapshot_history", {{"assetId", asset_.id.to_string()}}));
  ASSERT_EQ(history.size(), 2u);
  std::set<std::string> stamps;
  for (const auto& entry : history) stamps.insert(entry[0]["timestamp"].get<std::string>());
  EXPECT_EQ(stamps, (std::set<std::string>{kFirstInstant, kLastInstant}));

  // Stored rates are written from their date: the repository reads both ends back.
  auto db = connection();
  for (const char* day : {kFirstDay, kLastDay}) {
    const infra::repo::exchange_rate_repo::ExchangeRate rate{"USD", *platform::time::Date::parse(day),
                                                             *platform::Decimal::parse("7.1")};
    ASSERT_TRUE(infra::repo::exchange_rate_repo::save_rate(db, rate));
    const auto read = infra::repo::exchange_rate_repo::get_rate(db, "USD", rate.date);
    ASSERT_TRUE(read && *read) << day;
    EXPECT_EQ((*read)->date, rate.date);
  }
}

TEST_F(StoredEdgesTest, OneStepPastTheYearsIsRefusedBeforeTheFileChanges) {
  json backup = value(call("export_data", json::object()));
  const std::string before = db_bytes();

  struct Case {
    std::string command;
    json arguments;
    std::string fault;  // the whole message, or its start when the reader adds a position
  };
  std::vector<Case> cases;
  for (const char* stamp : {"9999-12-31T23:59:59-01:00", "0000-01-01T00:00:00+01:00"}) {
    json document = backup;
    // json::array: a braced list of one json is the array to g++ but a copy of its element to clang.
    document["life_events"] =
        json::array({life_event("33333333-3333-4333-8333-333333333333", kFirstDay, stamp, kFirstInstant)});
    cases.push_back({"import_data",
                     {{"json", document.dump()}},
                     "field `created_at`: " + outside_instants(stamp) + " at line 1"});
    cases.push_back({"record_snapshot", whole_snapshot("55555555-5555-4555-8555-555555555555", stamp),
                     "invalid args `snapshot` for command `record_snapshot`: field `timestamp`: " +
                         outside_instants(stamp)});
  }
  for (const char* day : {"+10000-01-01", "-0001-01-01"}) {
    json document = backup;
    document["life_events"] =
        json::array({life_event("33333333-3333-4333-8333-333333333333", day, kFirstInstant, kFirstInstant)});
    cases.push_back({"import_data",
                     {{"json", document.dump()}},
                     "field `event_date`: " + outside_days(day) + " at line 1"});
    document = backup;
    document["snapshots"] = json::array({valuation("11111111-1111-4111-8111-111111111111", day)});
    cases.push_back({"import_data",
                     {{"json", document.dump()}},
                     "field `snapshot_date`: " + outside_days(day) + " at line 1"});
    cases.push_back(
        {"add_life_event", {{"params", {{"event_date", day}, {"title", "far"}}}}, outside_days(day)});
    cases.push_back({"upsert_snapshot", upsert(day), "Invalid date: " + outside_days(day)});
  }
  for (const auto& c : cases) {
    const std::string fault = error(call(c.command, c.arguments));
    EXPECT_TRUE(fault.starts_with(c.fault)) << c.command << ": " << fault << "\n  expected " << c.fault;
  }
  EXPECT_TRUE(db_bytes() == before);
  EXPECT_TRUE(events().empty());
}

}  // namespace
}  // namespace zantel_lib::commands
