#include "kronbel/main.h"

#include <system_error>

#include "infra/db/connection_lease.h"
#include "infra/db/db.h"
#include "kronbel/scenarios.h"
#include "kronbel/stop.h"
#include "platform/log/log.h"
#include "platform/memory/allocator.h"
#include "service/data_service.h"

namespace kronbel {

namespace {

namespace log = zantel_lib::platform::log;

constexpr int kNoDatasetStatus = 2;

// The library logs through the facade; kronbel's streams carry only its own lines.
class SilencedLog {
 public:
  SilencedLog() : previous_(log::filter()) { log::set_filter(log::Filter::Off); }
  ~SilencedLog() { log::set_filter(previous_); }
  SilencedLog(const SilencedLog&) = delete;
  SilencedLog& operator=(const SilencedLog&) = delete;

 private:
  log::Filter previous_;
};

void create_folder(const std::filesystem::path& folder, std::string_view step) {
  if (folder.empty()) return;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) fatal(step, error.message());
}

bool selects(const BenchOptions& options, std::string_view group) {
  return !options.scenario || *options.scenario == group;
}

// A fresh read database with the dataset in it; set-up work, never timed.
void seed_read_db(const DatasetTurn& turn) {
  remove_scratch(turn.read_db);
  {
    auto connection = must(zantel_lib::infra::db::open_connection(turn.read_db));
    must(zantel_lib::infra::db::run_migrations(connection));
  }
  must(zantel_lib::service::data_service::restore_backup(turn.read_db, std::string(turn.dataset.text)),
       "seed read db");
  // The import's connection, which this thread would keep for its next lease, is never leased again: the
  // read groups open their own. Kept, it holds its full page cache for the rest of the run, and the first
  // timed run beside it took half as long again as the runs after it.
  zantel_lib::infra::db::close_kept_connection();
}

void run_dataset(Session& session, const BenchDataset& dataset) {
  const auto& options = session.options;
  const DatasetTurn turn{dataset, dataset_name(dataset.number), snapshot_label(dataset.text),
                         options.db_dir / ("bench_read_" + std::to_string(dataset.number) + ".db")};
  if (selects(options, "import")) run_import_group(session, turn);
  seed_read_db(turn);
  if (selects(options, "timeline")) run_timeline_group(session, turn);
  if (selects(options, "search")) run_search_group(session, turn);
  if (selects(options, "asset_tree")) run_asset_tree_group(session, turn);
  if (selects(options, "xirr")) run_xirr_group(session, turn);
  remove_scratch(turn.read_db);
}

int run(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  const BenchOptions options = parse_options(args);
  create_folder(options.db_dir, "create db dir");
  create_folder(options.out.parent_path(), "create out dir");
  const auto datasets = discover_datasets(options.data_dir);
  if (datasets.empty()) {
    err << "No bench_<n>.json files found in " << options.data_dir.string() << "\n";
    return kNoDatasetStatus;
  }
  Session session{options, err, {}};
  for (const auto& dataset : datasets) run_dataset(session, dataset);
  write_report(session.results, options.runs, options.out, out, err);
  return 0;
}

}  // namespace

int main(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  // As the desktop program does at start. A process that used the engine before (a test) keeps its
  // defaults, which change no figure.
  zantel_lib::platform::memory::keep_freed_memory();
  (void)zantel_lib::infra::db::configure_engine();
  const SilencedLog silenced;
  try {
    return run(args, out, err);
  } catch (const Stop& stop) {
    err << stop.text << "\n";
    err.flush();
    return stop.status;
  }
}

}  // namespace kronbel
