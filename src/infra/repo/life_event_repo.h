// The SQL of life events, the dated markers of the wealth timeline. Time stamps are the record's own,
// stored as RFC 3339 text with "+00:00" and read back strictly. Runs on the caller's connection and
// thread and returns the engine's error itself.
#pragma once

#include <optional>
#include <vector>

#include "infra/db/sqlite.h"
#include "model/life_event.h"

namespace zantel_lib::infra::repo::life_event_repo {

using db::Connection;
using db::Result;
using platform::uuid::Uuid;

// By event date, then creation time.
Result<std::vector<model::LifeEvent>> list_life_events(Connection& connection);
Result<std::optional<model::LifeEvent>> get_life_event(Connection& connection, const Uuid& id);
// Replaces every column of a stored event with the same id, created_at included.
Result<void> upsert_life_event(Connection& connection, const model::LifeEvent& event);
Result<void> delete_life_event(Connection& connection, const Uuid& id);
Result<void> delete_all_life_events(Connection& connection);
// A row of the six life_events columns in the order of the SELECTs.
Result<model::LifeEvent> map_life_event_row(const db::Row& row);

}  // namespace zantel_lib::infra::repo::life_event_repo
