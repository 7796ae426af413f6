/*
 * Lists, fetches, writes and deletes life events, with ids, dates and time stamps held as text.
 * Both reads go through map_life_event_row, which depends on their shared column order, and
 * upsert_life_event writes the text forms that it parses.
 */
#include "infra/repo/life_event_repo.h"

#include "infra/repo/column_reader.h"
#include "infra/repo/repo_support.h"

namespace zantel_lib::infra::repo::life_event_repo {

namespace {

using platform::time::Date;
using platform::time::Timestamp;

constexpr std::string_view kList =
    "SELECT id, event_date, title, description, created_at, updated_at \n"
    "             FROM life_events \n"
    "             ORDER BY event_date ASC, created_at ASC";
constexpr std::string_view kGet =
    "SELECT id, event_date, title, description, created_at, updated_at FROM life_events WHERE id = ?1";
// A conflict on id removes the old row and inserts the new one, so nothing of the old row is kept.
// A caller that edits an event must carry over its original created_at.
constexpr std::string_view kUpsert =
    "INSERT OR REPLACE INTO life_events (id, event_date, title, description, created_at, updated_at)\n"
    "             VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
constexpr std::string_view kDelete = "DELETE FROM life_events WHERE id = ?1";
constexpr std::string_view kDeleteAll = "DELETE FROM life_events";

}  // namespace

Result<std::vector<model::LifeEvent>> list_life_events(Connection& connection) {
  return connection.query_rows(kList, {}, map_life_event_row);
}

Result<std::optional<model::LifeEvent>> get_life_event(Connection& connection, const Uuid& id) {
  return connection.query_optional(kGet, {id.to_string()}, map_life_event_row);
}

Result<void> upsert_life_event(Connection& connection, const model::LifeEvent& e) {
  return execute(connection, kUpsert,
                 {e.id.to_string(), e.event_date.to_string(), e.title, e.description,
                  e.created_at.to_rfc3339_utc_offset(), e.updated_at.to_rfc3339_utc_offset()});
}

// An id that matches no row still returns success, since execute does not report the change count.
Result<void> delete_life_event(Connection& connection, const Uuid& id) {
  return execute(connection, kDelete, {id.to_string()});
}

Result<void> delete_all_life_events(Connection& connection) {
  return execute(connection, kDeleteAll);
}

// All six columns are read before any text is parsed, so a read failure wins over a conversion
// failure. With a malformed id in column 0 and an unreadable created_at in column 4, the error
// returned is that of column 4.
Result<model::LifeEvent> map_life_event_row(const db::Row& row) {
  ColumnReader columns(row);
  const std::string id = columns.text(0), event_date = columns.text(1);
  model::LifeEvent event;
  event.title = columns.text(2);
  event.description = columns.optional_text(3);
  const std::string created_at = columns.text(4), updated_at = columns.text(5);
  // The second argument is the column's position in the SELECT, reported in the conversion error,
  // so it must change along with the column order.
  event.id = columns.take(or_conversion_error(Uuid::parse(id), 0));
  event.event_date = columns.take(or_conversion_error(Date::parse(event_date), 1));
  event.created_at = columns.take(or_conversion_error(Timestamp::parse_rfc3339_strict(created_at), 4));
  event.updated_at = columns.take(or_conversion_error(Timestamp::parse_rfc3339_strict(updated_at), 5));
  return columns.finish(std::move(event));
}

}  // namespace zantel_lib::infra::repo::life_event_repo
