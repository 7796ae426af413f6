#include "infra/db/transaction.h"
#include "infra/repo/asset_repo.h"
#include "kronbel/read_runs.h"
#include "kronbel/scenarios.h"
#include "kronbel/stop.h"
#include "service/analytics_service.h"

namespace kronbel {

void run_xirr_group(Session& session, const DatasetTurn& turn) {
  std::uint64_t assets = 0;
  std::uint64_t solved = 0;
  auto runs = timed_runs(
      session, turn,
      [&](zantel_lib::infra::db::Connection& connection, std::uint64_t, const Stopwatch& clock) {
        assets = 0;
        solved = 0;
        {
          // One snapshot for the whole pass: each asset's reads then share its lock instead of taking
          // and dropping the file's lock once per asset.
          auto pass = must(zantel_lib::infra::db::Transaction::begin_read(connection));
          const auto all = must(zantel_lib::infra::repo::asset_repo::get_all_assets(connection));
          for (const auto& asset : all) {
            const auto rate =
                must(zantel_lib::service::analytics_service::calculate_asset_xirr(connection, asset.id));
            ++assets;
            if (rate) ++solved;
          }
          must(pass.commit());
        }
        return clock.elapsed_ms();
      });
  finish(session, turn,
         make_result("xirr_all_assets", turn.name, turn.label, std::move(runs),
                     Sanity{{"assets", assets}, {"xirr_solved", solved}}));
}

}  // namespace kronbel
