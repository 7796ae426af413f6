/*
 * Checks how life events are stored, ordered, replaced and deleted, and what happens when a stored
 * column cannot be read. Events are written by upsert, compared as whole structs through the list
 * and the single lookup, and altered with raw SQL where a test needs text the repository would not
 * write.
 */
#include "infra/repo/life_event_repo.h"

#include <gtest/gtest.h>

#include "infra/repo/repo_fixture.h"

namespace zantel_lib::infra::repo::life_event_repo {
namespace {

using platform::time::Date;
using platform::time::Timestamp;
using test::outcome;
using test::rows;

Timestamp at(std::string_view text) {
  return *Timestamp::parse_rfc3339(text);
}

// Uses one instant for both the creation and the update time, so a test that needs them to differ
// sets them afterwards.
model::LifeEvent event(std::string title, std::string_view date, std::string_view created,
                       std::optional<std::string> description = std::nullopt) {
  return {Uuid::new_v4(),         *Date::parse(date), std::move(title),
          std::move(description), at(created),        at(created)};
}

class LifeEventRepo : public test::RepoTest {};

// Job has the earliest date and comes first although it was created last. Home and Car share
// 2024-05-01, so creation time decides: Home on May 1, Car on May 2. The insert order differs from
// the expected one, so it cannot pass by accident.
TEST_F(LifeEventRepo, StoresWholeEventsAndListsThemByDateThenCreation) {
  const auto car = event("Car", "2024-05-01", "2024-05-02T09:00:00Z");
  const auto home = event("Home", "2024-05-01", "2024-05-01T08:30:00.250Z", "keys");
  const auto job = event("Job", "2023-01-01", "2024-06-01T00:00:00Z");
  for (const auto& e : {car, home, job}) ASSERT_TRUE(upsert_life_event(conn(), e));
  EXPECT_EQ(*list_life_events(conn()), (std::vector<model::LifeEvent>{job, home, car}));
  // The stored text has a numeric offset where the input had "Z", and the 250 milliseconds are
  // kept.
  EXPECT_EQ(rows(conn(), "SELECT created_at, updated_at FROM life_events WHERE title = 'Home'"),
            std::vector<std::string>{"2024-05-01T08:30:00.250+00:00|2024-05-01T08:30:00.250+00:00"});

  EXPECT_EQ(**get_life_event(conn(), car.id), car);
  EXPECT_FALSE(get_life_event(conn(), Uuid::new_v4())->has_value());

  // An upsert with a stored id replaces every column, the creation time among them.
  auto changed = car;
  changed.title = "Second car";
  changed.description = "used";
  changed.created_at = at("2020-01-01T00:00:00Z");
  changed.updated_at = at("2024-07-01T12:00:00Z");
  ASSERT_TRUE(upsert_life_event(conn(), changed));
  EXPECT_EQ(**get_life_event(conn(), car.id), changed);
  // Clearing the description must overwrite the stored "used" instead of leaving it in place.
  changed.description.reset();
  ASSERT_TRUE(upsert_life_event(conn(), changed));
  EXPECT_FALSE((*get_life_event(conn(), car.id))->description.has_value());

  // Deleting an unknown id succeeds and changes nothing; after the real delete, Job and Home
  // remain.
  EXPECT_TRUE(delete_life_event(conn(), Uuid::new_v4()));
  ASSERT_TRUE(delete_life_event(conn(), car.id));
  EXPECT_EQ(list_life_events(conn())->size(), 2u);
}

TEST_F(LifeEventRepo, StoredValuesThatDoNotReadFailTheRow) {
  // Takes the expected wording from the parser itself, so the cases need no copy of it. The text
  // passed in must be one the strict parser rejects.
  const auto strict_fault = [](std::string_view text) {
    return Timestamp::parse_rfc3339_strict(text).error().message();
  };
  struct Case {
    std::string set;
    std::string error;
  };
  const Case cases[] = {
      {"created_at = '2024-05-01 08:30:00'",
       "Conversion error from type Text at index: 4, " + strict_fault("2024-05-01 08:30:00")},
      {"updated_at = '2024-05-01T08:30:00'",
       "Conversion error from type Text at index: 5, " + strict_fault("2024-05-01T08:30:00")},
      {"event_date = '2024-13-01'",
       "Conversion error from type Text at index: 1, " + Date::parse("2024-13-01").error().message()},
      {"id = 'nope'",
       "Conversion error from type Text at index: 0, " + Uuid::parse("nope").error().message()},
      {"title = x'41'", "Invalid column type Blob at index: 2, name: title"},
      {"created_at = NULL", "Invalid column type Null at index: 4, name: created_at"},
      {"description = x'00'", "Invalid column type Blob at index: 3, name: description"},
  };
  // Stores one good and one damaged event per case: the damaged one fails the whole list and its
  // own lookup, while the good one can still be fetched by id.
  for (const auto& c : cases) {
    raw("DELETE FROM life_events");
    const auto good = event("Good", "2024-01-01", "2024-01-01T00:00:00Z");
    const auto bad = event("Bad", "2024-02-01", "2024-02-01T00:00:00Z");
    for (const auto& e : {good, bad}) ASSERT_TRUE(upsert_life_event(conn(), e));
    raw("UPDATE life_events SET " + c.set + " WHERE id = ?1", {bad.id.to_string()});
    EXPECT_EQ(outcome(list_life_events(conn())), c.error) << c.set;
    // With the id column overwritten, the old id finds no row, so there is no error to compare.
    if (!c.set.starts_with("id")) {
      EXPECT_EQ(outcome(get_life_event(conn(), bad.id)), c.error) << c.set;
    }
    EXPECT_EQ(outcome(get_life_event(conn(), good.id)), "ok");
  }
}

TEST_F(LifeEventRepo, AnOffsetOtherThanUtcReadsBackAsTheSameInstant) {
  const auto e = event("Trip", "2024-05-01", "2024-05-01T00:00:00Z");
  ASSERT_TRUE(upsert_life_event(conn(), e));
  // 10:30 at two hours ahead of UTC is 08:30 UTC, the instant expected below.
  raw("UPDATE life_events SET created_at = '2024-05-01T10:30:00+02:00'");
  EXPECT_EQ((*get_life_event(conn(), e.id))->created_at, at("2024-05-01T08:30:00Z"));
}

}  // namespace
}  // namespace zantel_lib::infra::repo::life_event_repo
