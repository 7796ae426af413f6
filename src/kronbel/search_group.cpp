/*
 * Times keyword searches and one date-range query against a turn's read database. Each scenario
 * hands timed_runs a lambda that does the query, reads the clock last and leaves its row count in
 * a captured variable. Once the runs are over, that count goes with the times through make_result
 * to finish. A failed query throws out of must, so its scenario appends no result.
 */
#include "kronbel/read_runs.h"
#include "kronbel/scenarios.h"
#include "kronbel/stop.h"
#include "read_model/asset_queries.h"
#include "read_model/snapshot_queries.h"

namespace kronbel {

namespace {

namespace db = zantel_lib::infra::db;
namespace read_model = zantel_lib::read_model;

// Both views point at string literals, which live as long as the program.
struct KeywordSearch {
  std::string_view label;
  std::string_view keyword;
};

// The generated datasets name their assets "Bench Asset %05d", so each keyword means what its label says.
constexpr KeywordSearch kSearches[] = {
    {"hit_prefix", "Bench Asset 0001"},
    {"hit_rare", "00042"},
    {"miss", "zzz_no_such_keyword"},
    {"broad", "Bench Asset"},
};

// There is no second sort key, so among equally valued assets the choice is left to the database.
constexpr std::string_view kRangeAssetSql =
    "SELECT id FROM assets ORDER BY current_market_value DESC LIMIT 1";

// Each call overwrites `hits`, so the reported count is the one of the last run. The label "broad"
// yields the scenario "search_keyword_broad" with the parameter "keyword=Bench Asset".
void keyword_search(Session& session, const DatasetTurn& turn, const KeywordSearch& search) {
  std::uint64_t hits = 0;
  auto runs =
      timed_runs(session, turn, [&](db::Connection& connection, std::uint64_t, const Stopwatch& clock) {
        // The returned rows are a temporary that dies at the end of this statement, so freeing
        // them is part of the measured time.
        hits = must(read_model::search_assets(connection, search.keyword)).size();
        return clock.elapsed_ms();
      });
  finish(session, turn,
         make_result("search_keyword_" + std::string(search.label), turn.name,
                     "keyword=" + std::string(search.keyword), std::move(runs), Sanity{{"hits", hits}}));
}

// The asset of the highest current market value; an empty id (matching no valuation) when there is none.
std::string range_asset(const DatasetTurn& turn) {
  // This connection belongs to the lookup alone and is gone before the timed runs begin.
  auto connection = open_read(turn);
  auto id =
      must(connection.query_optional(kRangeAssetSql, {}, [](const db::Row& row) { return row.get_text(0); }));
  return id.value_or(std::string());
}

void range_snapshots(Session& session, const DatasetTurn& turn) {
  // Looked up once, outside the lambda, so finding the asset does not count towards any run.
  const std::string asset = range_asset(turn);
  std::uint64_t rows = 0;
  auto runs =
      timed_runs(session, turn, [&](db::Connection& connection, std::uint64_t, const Stopwatch& clock) {
        {
          // The inner block ends the filter's life before the clock is read, so building and
          // destroying it are both timed.
          read_model::SnapshotFilter range{std::string("2026-03-01"), std::string("2026-07-01"),
                                           std::nullopt};
          rows = must(read_model::list_snapshots(connection, asset, std::move(range))).size();
        }
        return clock.elapsed_ms();
      });
  finish(session, turn,
         make_result("search_range_snapshots", turn.name, "single asset, 2026-03-01..2026-07-01",
                     std::move(runs), Sanity{{"rows", rows}}));
}

}  // namespace

// The order of the calls is the order of the entries in session.results, and so in the report.
void run_search_group(Session& session, const DatasetTurn& turn) {
  for (const auto& search : kSearches) keyword_search(session, turn, search);
  range_snapshots(session, turn);
}

}  // namespace kronbel
