/*
 * Drives the life event commands against the fixture's database and compares what they answer with
 * what the list command reads back. The add and list helpers unwrap successful answers, while
 * refusals are matched by their exact text. Most tests end by checking the stored events, the
 * change events sent, or both, so a refused call has to leave both untouched. The change events
 * add up within a test, which is why the expected counts include those of the setup.
 */
#include "commands/life_event_commands.h"

#include <gtest/gtest.h>

#include "commands/command_fixture.h"
#include "infra/repo/life_event_repo.h"
#include "platform/time/clock.h"

namespace zantel_lib::commands::timeline_commands {
namespace {

using model::CreateLifeEventParams;
using model::UpdateLifeEventParams;
using nlohmann::json;

class LifeEventCommandsTest : public zantel_test::CommandTest {
 protected:
  json add(std::string date, std::string title, std::optional<std::string> description = std::nullopt) {
    return value(
        add_life_event(app(), CreateLifeEventParams{std::move(date), std::move(title), description}));
  }
  json stored_events() { return value(list_life_events(app())); }
};

TEST_F(LifeEventCommandsTest, AddMakesANewVersion4IdAndOneInstantForBothStamps) {
  const json first = add("2024-03-01", "新房");
  const json second = add("2024-03-01", "新房");

  EXPECT_EQ(first["event_date"], "2024-03-01");
  EXPECT_EQ(first["title"], "新房");
  EXPECT_TRUE(first["description"].is_null());
  // Two separate clock readings could differ, so equality asks for one instant used twice.
  EXPECT_EQ(first["created_at"], first["updated_at"]);
  const auto id = platform::uuid::Uuid::parse(first["id"].get<std::string>());
  ASSERT_TRUE(id);
  // The upper four bits of byte 6 hold the UUID version; a byte of 0x4a, for example, gives 4.
  EXPECT_EQ(id->bytes()[6] >> 4, 4);
  // Date and title are the same in both calls, so equal events are kept apart and not merged.
  EXPECT_NE(first["id"], second["id"]);
  // What the body returned is what was stored.
  EXPECT_EQ(stored_events(), json::array({first, second}));
  // One per add; the listing just above sent none.
  EXPECT_EQ(events(), std::vector<std::string>(2, kUiChange));
}

TEST_F(LifeEventCommandsTest, AMalformedDateStoresNothingAndIsDescribedByTheDateParser) {
  // The cases fail at different points: nothing to read, a slash where a dash belongs, a complete
  // date with text left over, and a well-formed date with a month 13.
  const struct {
    const char* date;
    const char* text;
  } cases[] = {
      {"", "premature end of input"},
      {"2024/03/01", "input contains invalid characters"},
      {"2024-03-01T00:00", "trailing input"},
      {"2024-13-01", "input is out of range"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error(add_life_event(app(), CreateLifeEventParams{c.date, "title", std::nullopt})), c.text)
        << c.date;
  }
  EXPECT_EQ(stored_events(), json::array());
  EXPECT_TRUE(events().empty());
}

TEST_F(LifeEventCommandsTest, UpdateReplacesOnlyWhatTheParamsCarry) {
  const json added = add("2024-03-01", "升职", "部门经理");
  const std::string id = added["id"];

  // An absent field means keep, so only the title may change here.
  const json renamed =
      value(update_life_event(app(), id, UpdateLifeEventParams{std::nullopt, "晋升", std::nullopt}));
  EXPECT_EQ(renamed["title"], "晋升");
  EXPECT_EQ(renamed["description"], "部门经理");  // none sent: the stored one stays
  // updated_at is left out of the list, since an update may move it.
  for (const char* kept : {"id", "event_date", "created_at"}) EXPECT_EQ(renamed[kept], added[kept]) << kept;

  // An empty description is a value and not an absence: it replaces the stored text and reads back
  // as "" rather than null.
  const json emptied =
      value(update_life_event(app(), id, UpdateLifeEventParams{"2024-04-02", std::nullopt, ""}));
  EXPECT_EQ(emptied["event_date"], "2024-04-02");
  EXPECT_EQ(emptied["title"], "晋升");
  EXPECT_EQ(emptied["description"], "");
  EXPECT_EQ(stored_events(), json::array({emptied}));
}

TEST_F(LifeEventCommandsTest, UpdateRefusesUnknownIdsBeforeLookingAtTheDate) {
  const json added = add("2024-03-01", "title");
  const std::string unknown = platform::uuid::Uuid::new_v4().to_string();

  // Both the id and the date are wrong, and the answer names the id: the lookup comes first.
  EXPECT_EQ(error(update_life_event(app(), unknown, UpdateLifeEventParams{"bad", "x", std::nullopt})),
            "Life event not found");
  // With a known id the date is reached; 30 February has the right form but is no day.
  EXPECT_EQ(
      error(update_life_event(app(), added["id"], UpdateLifeEventParams{"2024-02-30", "x", std::nullopt})),
      "input is out of range");
  // A malformed id fails in the UUID parser, before there is anything to look up.
  EXPECT_EQ(error(update_life_event(app(), "not-an-id", UpdateLifeEventParams{})),
            "invalid character: expected an optional prefix of `urn:uuid:` followed by [0-9a-fA-F-], found "
            "`n` at 1");

  EXPECT_EQ(stored_events(), json::array({added}));
  EXPECT_EQ(events(), std::vector<std::string>{kUiChange});  // the add's alone
}

TEST_F(LifeEventCommandsTest, DeleteTakesAnyIdFormAndSucceedsForUnknownIds) {
  const json kept = add("2024-03-01", "kept");
  const json gone = add("2024-03-01", "gone");
  // Builds the 32-digit form without hyphens, in capitals. The cast to unsigned char is needed
  // because toupper is undefined for negative values.
  std::string upper_simple = gone["id"];
  std::erase(upper_simple, '-');
  for (char& c : upper_simple) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  EXPECT_EQ(value(delete_life_event(app(), upper_simple)), json());
  EXPECT_EQ(value(delete_life_event(app(), platform::uuid::Uuid::new_v4().to_string())), json());
  EXPECT_EQ(error(delete_life_event(app(), "")),
            "invalid length: expected length 32 for simple format, found 0");

  EXPECT_EQ(stored_events(), json::array({kept}));
  // Two adds and two deletes: deleting an unknown id still sends the event, the refused empty id
  // does not.
  EXPECT_EQ(events(), std::vector<std::string>(4, kUiChange));
}

TEST_F(LifeEventCommandsTest, ListOrdersByDateThenByWhenAdded) {
  // Added first but dated last, so plain insertion order would fail.
  const json late = add("2024-05-01", "late");
  const json first_of_day = add("2024-01-01", "a");
  const json second_of_day = add("2024-01-01", "b");

  EXPECT_EQ(stored_events(), json::array({first_of_day, second_of_day, late}));
}

}  // namespace
}  // namespace zantel_lib::commands::timeline_commands
