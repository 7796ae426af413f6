/*
 * Times the report queries: kronbel's own timeline over all assets and over half of them, the
 * portfolio summary, and a monthly net-worth history. Each scenario runs its work in a lambda
 * under timed_runs and passes the times on through make_result and finish. What a scenario needs
 * beforehand, such as the id filter, is prepared before its first run. collect_asset_ids stands
 * outside the unnamed namespace because scenarios.h declares it for other callers too.
 */
#include "kronbel/read_runs.h"
#include "kronbel/scenarios.h"
#include "kronbel/stop.h"
#include "kronbel/timeline.h"
#include "read_model/asset_queries.h"
#include "read_model/net_worth_history.h"
#include "read_model/portfolio_analysis.h"

namespace kronbel {

namespace {

namespace db = zantel_lib::infra::db;
namespace read_model = zantel_lib::read_model;

// The fixed order makes the half that filter_ids keeps the same on each call over unchanged data.
constexpr std::string_view kIdsSql = "SELECT id FROM assets ORDER BY id";

// The larger half of the ids, in ascending order.
std::vector<std::string> filter_ids(const DatasetTurn& turn) {
  std::vector<std::string> ids;
  {
    // The block closes the statement and then its connection before the ids are cut down; nothing
    // stays open into the timed runs.
    auto connection = open_read(turn);
    auto statement = must(connection.prepare(kIdsSql));
    ids = must(collect_asset_ids(statement));
  }
  // Subtracting the rounded-down half keeps the odd one: 5 ids leave 5 - 2 = 3, 4 leave 2, 1
  // leaves 1 and 0 leaves 0.
  ids.resize(ids.size() - ids.size() / 2);
  return ids;
}

void timeline_full(Session& session, const DatasetTurn& turn) {
  std::uint64_t points = 0;
  auto runs =
      timed_runs(session, turn, [&](db::Connection& connection, std::uint64_t, const Stopwatch& clock) {
        const auto timeline = must(compute_timeline(connection, std::nullopt));
        // The clock is read while `timeline` is still alive, so neither counting the points nor
        // freeing them is measured.
        const double ms = clock.elapsed_ms();
        points = timeline.size();
        return ms;
      });
  finish(session, turn,
         make_result("report_timeline_full", turn.name, turn.label, std::move(runs),
                     Sanity{{"points", points}}));
}

void timeline_filtered(Session& session, const DatasetTurn& turn) {
  // Always an engaged optional. Without assets it holds an empty list, which lets no asset
  // through, whereas nullopt would mean all of them. Building it here also keeps the conversion
  // out of the timed calls.
  const std::optional<std::vector<std::string>> ids = filter_ids(turn);
  auto runs =
      timed_runs(session, turn, [&](db::Connection& connection, std::uint64_t, const Stopwatch& clock) {
        // The timeline is dropped at once, so its release is timed, and the result carries no
        // sanity value.
        must(compute_timeline(connection, ids));
        return clock.elapsed_ms();
      });
  finish(session, turn,
         make_result("report_timeline_filtered", turn.name, turn.label, std::move(runs), std::nullopt));
}

void portfolio_summary(Session& session, const DatasetTurn& turn) {
  read_model::AssetFilter active;
  active.status = zantel_lib::model::AssetStatus::Active;
  // Stays empty until run 0 fills it; an empty one leaves the key out of the report.
  std::optional<Sanity> sanity;
  auto runs =
      timed_runs(session, turn, [&](db::Connection& connection, std::uint64_t r, const Stopwatch& clock) {
        {
          // Rows and summary live in the inner block, so their release is over before the clock is
          // read. The time thus covers the query, the computation and the cleanup.
          const auto rows = must(read_model::list_assets(connection, active));
          const auto summary = read_model::compute_portfolio_summary(rows);
          // Only the first run's figures are kept; later runs just add their times.
          if (r == 0) {
            sanity = Sanity{{"net_worth", summary.net_worth},
                            {"total_assets", summary.total_assets},
                            {"total_liabilities", summary.total_liabilities}};
          }
        }
        return clock.elapsed_ms();
      });
  finish(session, turn,
         make_result("report_portfolio_summary", turn.name, turn.label, std::move(runs), std::move(sanity)));
}

void timeline_mcp_ranged(Session& session, const DatasetTurn& turn) {
  auto runs =
      timed_runs(session, turn, [&](db::Connection& connection, std::uint64_t, const Stopwatch& clock) {
        must(read_model::get_net_worth_history(connection, "2026-03-01", "2026-06-30", "monthly",
                                               std::nullopt));
        return clock.elapsed_ms();
      });
  finish(session, turn,
         make_result("report_timeline_mcp_ranged", turn.name, turn.label, std::move(runs), std::nullopt));
}

}  // namespace

// Steps the statement to its end. The caller prepares it and keeps it alive; an error in a step or
// a column returns at once and drops the ids gathered so far, so a caller gets the full list or
// none.
zantel_lib::platform::Result<std::vector<std::string>> collect_asset_ids(db::Statement& statement) {
  std::vector<std::string> ids;
  for (;;) {
    auto more = statement.step();
    if (!more) return fwd(more);
    // No further row is the normal end, and the only way out with a value; an empty table gives an
    // empty list.
    if (!*more) return ids;
    auto id = statement.row().get_text(0);
    if (!id) return fwd(id);
    ids.push_back(std::move(*id));
  }
}

void run_timeline_group(Session& session, const DatasetTurn& turn) {
  timeline_full(session, turn);
  timeline_filtered(session, turn);
  portfolio_summary(session, turn);
  timeline_mcp_ranged(session, turn);
}

}  // namespace kronbel
