// The command bodies over life events, the dated markers of the wealth timeline: list, add, change and
// delete. The bodies make an event's id and time stamps themselves and hand back the record as written.
// Each runs inside the command frame; the dispatcher calls them in place, on the thread of the page's calls.
#pragma once

#include <string>
#include <vector>

#include "commands/outcome.h"
#include "model/life_event.h"
#include "platform/shell/core/app.h"

namespace zantel_lib::commands::timeline_commands {

using platform::shell::AppHandle;

// By event date, then creation time.
Answer<std::vector<model::LifeEvent>> list_life_events(const AppHandle& app);
// A new event with a new id; created_at and updated_at are the same instant.
Answer<model::LifeEvent> add_life_event(const AppHandle& app, model::CreateLifeEventParams params);
// service::refusals::kLifeEventNotFound for an unknown id; a description can be set or changed, never
// removed.
Answer<model::LifeEvent> update_life_event(const AppHandle& app, const std::string& id,
                                           model::UpdateLifeEventParams params);
// An unknown id deletes nothing and succeeds.
Answer<void> delete_life_event(const AppHandle& app, const std::string& id);

}  // namespace zantel_lib::commands::timeline_commands
