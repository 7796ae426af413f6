/*
 * Lists, adds, changes and deletes life events through the repository, each inside run_db_command.
 * Add and update both build a complete LifeEvent and write it through the shared helper `stored`,
 * which also supplies their answer. Ids and dates arrive as text and are parsed before anything is
 * written, so a malformed one leaves the table as it was and sends no change event.
 */
#include "commands/life_event_commands.h"

#include "commands/command_frame.h"
#include "commands/parsed_args.h"
#include "infra/repo/life_event_repo.h"
#include "model/life_event_json.h"
#include "platform/time/clock.h"
#include "service/refusal_texts.h"

namespace zantel_lib::commands::timeline_commands {

namespace {

namespace life_event_repo = infra::repo::life_event_repo;
using infra::db::Connection;
using model::LifeEvent;
using platform::Result;

// Takes the event by value so that it can be written and then handed back without a second read; a
// failed write gives its error in place of the record.
Result<LifeEvent> stored(Connection& connection, LifeEvent event) {
  if (auto written = life_event_repo::upsert_life_event(connection, event); !written) {
    return std::unexpected(written.error());
  }
  return event;
}

}  // namespace

Answer<std::vector<model::LifeEvent>> list_life_events(const AppHandle& app) {
  return run_db_command("list_life_events", app, DataChange::none,
                        [](Connection& connection) { return life_event_repo::list_life_events(connection); });
}

Answer<model::LifeEvent> add_life_event(const AppHandle& app, model::CreateLifeEventParams params) {
  return run_db_command("add_life_event", app, DataChange::on_success,
                        [&](Connection& connection) -> Result<LifeEvent> {
                          const auto date = parse_date(params.event_date);
                          if (!date) return std::unexpected(date.error());
                          // Read once and used for both stamps, so a new event has created_at
                          // equal to updated_at; two clock readings could differ.
                          const auto now = platform::time::now_utc();
                          return stored(connection, LifeEvent{.id = platform::uuid::Uuid::new_v4(),
                                                              .event_date = *date,
                                                              .title = std::move(params.title),
                                                              .description = std::move(params.description),
                                                              .created_at = now,
                                                              .updated_at = now});
                        });
}

Answer<model::LifeEvent> update_life_event(const AppHandle& app, const std::string& id,
                                           model::UpdateLifeEventParams params) {
  return run_db_command("update_life_event", app, DataChange::on_success,
                        [&](Connection& connection) -> Result<LifeEvent> {
                          const auto event_id = parse_id(id);
                          if (!event_id) return std::unexpected(event_id.error());
                          auto found = life_event_repo::get_life_event(connection, *event_id);
                          if (!found) return std::unexpected(found.error());
                          // Two levels are checked here: the result above fails when the read
                          // fails, while an empty optional inside it means that no event has this
                          // id.
                          if (!*found)
                            return platform::fail(std::string(service::refusals::kLifeEventNotFound));
                          // The change starts from the stored record, so the id, created_at and
                          // every field absent from `params` keep their values. With only a title
                          // given, for example, the title and updated_at change and nothing else
                          // does.
                          LifeEvent event = std::move(**found);
                          if (params.event_date) {
                            const auto date = parse_date(*params.event_date);
                            // Returning here drops only the copy in memory; the stored row is
                            // untouched until `stored` runs.
                            if (!date) return std::unexpected(date.error());
                            event.event_date = *date;
                          }
                          if (params.title) event.title = std::move(*params.title);
                          // The whole optional is moved because the event's description is itself
                          // optional, unlike the title above. An absent value means "leave as is",
                          // so it can't clear a description.
                          if (params.description) event.description = std::move(params.description);
                          // Set even when `params` holds no field at all, so an empty update still
                          // writes the row and moves this stamp.
                          event.updated_at = platform::time::now_utc();
                          return stored(connection, std::move(event));
                        });
}

Answer<void> delete_life_event(const AppHandle& app, const std::string& id) {
  return run_db_command("delete_life_event", app, DataChange::on_success,
                        [&](Connection& connection) -> Result<void> {
                          const auto event_id = parse_id(id);
                          if (!event_id) return std::unexpected(event_id.error());
                          // Success is reported without looking the event up first, so the change
                          // event also follows a delete that matched no row.
                          return life_event_repo::delete_life_event(connection, *event_id);
                        });
}

}  // namespace zantel_lib::commands::timeline_commands
