/*
 * Times the restore of one dataset into a scratch database, once per run, and hands the timings to
 * finish with row counts as a sanity check. The database is created and migrated once, before the
 * loop, so later runs restore into the file the earlier ones filled.
 */
#include <cstdint>

#include "infra/db/db.h"
#include "kronbel/scenarios.h"
#include "kronbel/stop.h"
#include "kronbel/stopwatch.h"
#include "service/data_service.h"

namespace kronbel {

namespace {

namespace db = zantel_lib::infra::db;

std::int64_t count_rows(db::Connection& connection, std::string_view sql) {
  return must(connection.query_one(sql, {}, [](const db::Row& row) { return row.get_int64(0); }));
}

}  // namespace

void run_import_group(Session& session, const DatasetTurn& turn) {
  const auto path = session.options.db_dir / ("bench_import_" + std::to_string(turn.dataset.number) + ".db");
  remove_scratch(path);
  {
    // The inner scope closes this connection before restore_backup opens the same path.
    auto connection = must(db::open_connection(path));
    must(db::run_migrations(connection));
  }

  std::vector<RunRecord> runs;
  std::optional<Sanity> sanity;
  for (std::uint64_t r = 0; r < session.options.runs; ++r) {
    const std::string first_copy = turn.dataset.text;
    const Stopwatch clock;
    // This copy is inside the timed span, the one before the clock is not.
    const std::string second_copy = first_copy;
    auto restored = zantel_lib::service::data_service::restore_backup(path, second_copy);
    std::string failure;
    if (!restored) failure = restored.error().full();
    const double ms = clock.elapsed_ms();
    if (!restored) throw Stop{3, "import run " + std::to_string(r) + " failed: " + failure};
    // Counted after the time was taken, so these queries do not enter the figure.
    if (r == 0) {
      auto connection = must(db::open_connection(path));
      const auto assets = count_rows(connection, "SELECT COUNT(*) FROM assets");
      const auto snapshots = count_rows(connection, "SELECT COUNT(*) FROM asset_snapshots");
      sanity = Sanity{{"imported_assets", assets}, {"imported_snapshots", snapshots}};
    }
    runs.push_back({r, ms});
  }
  remove_scratch(path);
  finish(session, turn,
         make_result("bulk_import", turn.name, turn.label, std::move(runs), std::move(sanity)));
}

}  // namespace kronbel
