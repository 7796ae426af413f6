/*
 * Computes the overview on the connection run_db_command hands to the body and returns the result,
 * or its error, as the answer; DataChange::none declares that the call alters no stored data.
 */
#include "commands/portfolio_overview_command.h"

#include "commands/command_frame.h"
#include "model/analysis_json.h"
#include "service/portfolio.h"

namespace zantel_lib::commands::asset_commands {

Answer<model::PortfolioOverview> get_portfolio_overview(const platform::shell::AppHandle& app) {
  return run_db_command("get_portfolio_overview", app, DataChange::none,
                        [](infra::db::Connection& connection) {
                          return service::portfolio::compute_portfolio_overview(
                              connection, service::portfolio::kDefaultStaleDays);
                        });
}

}  // namespace zantel_lib::commands::asset_commands
