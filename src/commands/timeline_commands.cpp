/*
 * Passes the optional asset ids on as unparsed text, so a malformed id raises no error here; the
 * analytics service decides what to do with it, using the connection of this call.
 */
#include "commands/timeline_commands.h"

#include "commands/command_frame.h"
#include "model/analysis_json.h"
#include "service/analytics_service.h"

namespace zantel_lib::commands::timeline_commands {

Answer<std::vector<model::TimelinePoint>> get_wealth_timeline(
    const AppHandle& app, const std::optional<std::vector<std::string>>& asset_ids) {
  return run_db_command("get_wealth_timeline", app, DataChange::none, [&](infra::db::Connection& connection) {
    return service::analytics_service::get_wealth_timeline(connection, asset_ids);
  });
}

}  // namespace zantel_lib::commands::timeline_commands
