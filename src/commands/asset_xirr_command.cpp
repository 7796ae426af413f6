/*
 * Parses the id text and passes the UUID to the analytics service on the lent connection, so a
 * malformed id ends the command before anything is calculated.
 */
#include "commands/asset_xirr_command.h"

#include "commands/command_frame.h"
#include "commands/parsed_args.h"
#include "platform/json/record.h"
#include "service/analytics_service.h"

namespace zantel_lib::commands::asset_commands {

Answer<std::optional<double>> get_asset_xirr(const platform::shell::AppHandle& app, const std::string& id) {
  return run_db_command("get_asset_xirr", app, DataChange::none,
                        [&](infra::db::Connection& connection) -> platform::Result<std::optional<double>> {
                          // run_db_command leases the connection first, so with a failed lease the
                          // id is never parsed.
                          const auto asset_id = parse_id(id);
                          if (!asset_id) return std::unexpected(asset_id.error());
                          return service::analytics_service::calculate_asset_xirr(connection, *asset_id);
                        });
}

}  // namespace zantel_lib::commands::asset_commands
