// The portfolio's reads and writes against a plain libsqlite3 program that computes the same answers
// (plain_portfolio.h, plain_ledger.h), over one database file of 200 assets at 10k, 100k and 1M
// valuations, and of 2,000 assets at 1M: the overview, the wealth timeline, the ledger's list of every
// valuation and the export's document (through the page's commands, as the page asks for them), and a
// write of one valuation for each asset into its existing history (the positions recomputed), and up to
// 100k valuations the import of the database's own backup document (plain_import.h). zantel runs
// with the program's own memory and engine settings. The sides alternate round by round (rounds.h);
// prints one row per call and size.
//   portfolio_bench [--sizes 10k,100k,1M,1M/2000] [--rounds 7] [--calls overview,timeline,lists,write,import]
//                   [--folder FOLDER]
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "commands/app_state.h"
#include "commands/command_args.h"
#include "commands/command_table.h"
#include "commands/data_commands.h"
#include "commands/snapshot_commands.h"
#include "infra/db/connection_lease.h"
#include "infra/db/db.h"
#include "infra/db/sqlite.h"
#include "plain_import.h"
#include "plain_ledger.h"
#include "plain_timeline.h"
#include "platform/json/writer.h"
#include "platform/log/log.h"
#include "platform/memory/allocator.h"
#include "platform/shell/core/app.h"
#include "platform/shell/core/call_args.h"
#include "platform/shell/core/dedicated_main_thread.h"
#include "platform/shell/core/invocation.h"
#include "portfolio_dataset.h"
#include "rounds.h"
#include "service/adjustment_session.h"
#include "service/analytics_service.h"
#include "service/data_service.h"
#include "service/portfolio.h"

namespace {

namespace zl = zantel_lib;

// Where the database files are written (--folder): a million valuations take hundreds of MB.
std::filesystem::path datasets = std::filesystem::temp_directory_path();

// The groups of rows asked for (--calls), all when empty.
std::string calls;
bool wanted(const char* group) {
  return calls.empty() || ("," + calls + ",").find(std::string(",") + group + ",") != std::string::npos;
}

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "portfolio_bench: %s failed\n", what);
    std::exit(1);
  }
}

std::vector<zl::service::snapshot_service::Valuation> as_zantel(const std::vector<plain::Valuation>& in) {
  std::vector<zl::service::snapshot_service::Valuation> out;
  for (const auto& v : in) {
    auto parsed = zl::service::snapshot_service::parse_valuation(
        {v.asset_id, v.date, v.quantity, v.unit_price, v.currency, v.exchange_rate, std::nullopt});
    check(parsed.has_value(), "valuation");
    out.push_back(std::move(*parsed));
  }
  return out;
}

// The page's commands on the database at `path`, run in their own frame as the page's calls run them.
class Commands {
 public:
  explicit Commands(const std::filesystem::path& path) {
    app_.handle().manage<zl::commands::AppState>(path, path.parent_path() / "sandbox_data.db");
  }
  ~Commands() { main_thread_->stop(); }
  zl::platform::shell::AppHandle app() const { return app_.handle(); }
  zl::commands::AppState& state() const { return app_.handle().state<zl::commands::AppState>(); }

 private:
  std::shared_ptr<zl::platform::shell::DedicatedMainThread> main_thread_ =
      std::make_shared<zl::platform::shell::DedicatedMainThread>();
  zl::platform::shell::App app_{zl::platform::shell::AppConfig{}, main_thread_,
                                std::make_shared<zl::platform::shell::DetachedWindow>("main")};
};

// The reads of the whole history as the page gets them: the ledger's list and the export's document.
void bench_lists(const std::string& label, const std::filesystem::path& path, plain::Db& db, int rounds) {
  const Commands commands(path);
  std::size_t bytes = 0;
  bench::row("get_all_snapshots (the ledger)", label,
             bench::alternate(
                 rounds,
                 [&] {
                   const auto answer = zl::commands::snapshot_commands::get_all_snapshots(commands.app());
                   check(answer.has_value(), "ledger");
                   bytes = answer->size();
                 },
                 [&] { check(plain::ledger(db).size() > 2, "plain ledger"); }),
             1.3);
  std::fprintf(stderr, "get_all_snapshots at %s: %.1f MB\n", label.c_str(), bytes / 1e6);
  bench::row(
      "export_data", label,
      bench::alternate(
          rounds,
          [&] { check(zl::commands::data_commands::export_data(commands.state()).has_value(), "export"); },
          [&] { check(plain::backup(db, "1.0", "2026-01-01T00:00:00+00:00").size() > 2, "plain export"); }),
      1.3);
}

// This thread's CPU time of one call, in ms: an import's wall time on a busy disk is mostly waiting.
double cpu_ms(const std::function<void()>& call) {
  const auto now = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
  };
  const double start = now();
  call();
  return now() - start;
}

// The import of the database's own backup document through the page's command as the page sends it (the
// request body, a JSON object whose "json" member is the document's text), which replaces every record
// with the same ones; the baseline imports the same document into the same file. Wall and CPU time.
void bench_import(const std::string& label, const std::filesystem::path& path, plain::Db& db, int rounds) {
  const auto document = zl::service::data_service::write_backup(path);
  check(document.has_value(), "backup");
  const Commands commands(path);
  zl::platform::json::Writer writer;
  writer.begin_object();
  writer.key("json");
  writer.string(*document);
  writer.end_object();
  const std::string request = std::move(writer).take();
  const auto* command = zl::commands::find_command("import_data");
  check(command != nullptr, "import_data command");
  std::string body;
  const auto receive = [&] { body = request; };  // the body as the bridge hands it over, not timed
  const auto import = [&] {
    namespace shell = zl::platform::shell;
    auto checked = shell::read_call_args(command->name, body);
    check(checked.has_value(), "arguments");
    shell::Invocation call(std::string(command->name), *checked, std::move(body), [](shell::Answer) {});
    check(command->invoke(zl::commands::args::Call{command->name, call, commands.app()}).has_value(),
          "import");
    call.resolve_json("null");
  };
  const auto plain_import = [&] { plain::import_backup(db, *document); };
  bench::row("import_data", label, bench::alternate(rounds, import, plain_import, receive), 1.3);
  bench::row("import_data, CPU", label,
             bench::alternate_measures(
                 rounds, [&] { return receive(), cpu_ms(import); }, [&] { return cpu_ms(plain_import); }),
             1.3);
}

void bench_size(const std::string& label, int assets, int per_asset, int rounds) {
  const auto folder = datasets / ("zantel-portfolio-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto path = folder / "portfolio.db";
  const auto dataset = bench::fill_portfolio(path, assets, per_asset);
  {
    // Leased as the page's commands lease theirs, with the kept connection's page cache: a connection
    // opened bare keeps the engine's smaller one, which a 10k file outgrows, and reads pages again at
    // every call.
    auto connection = zl::infra::db::lease_connection(path);
    check(connection.has_value(), "open");
    plain::Db db(path.string());

    if (wanted("overview"))
      bench::row("get_portfolio_overview", label,
                 bench::alternate(
                     rounds,
                     [&] {
                       check(zl::service::portfolio::compute_portfolio_overview(*connection, 14).has_value(),
                             "overview");
                     },
                     [&] { check(!plain::overview(db).holdings.empty(), "plain overview"); }),
                 1.3);
    if (wanted("timeline")) {
      const auto ours = [&] {
        check(zl::service::analytics_service::get_wealth_timeline(*connection, std::nullopt).has_value(),
              "timeline");
      };
      const auto theirs = [&] { check(!plain::timeline(db).empty(), "plain timeline"); };
      bench::row("get_wealth_timeline", label, bench::alternate(rounds, ours, theirs), 1.3);
      // Both sides run on this thread: its CPU time is what the machine's other work stretches least.
      bench::row("get_wealth_timeline, CPU", label,
                 bench::alternate_measures(
                     rounds, [&] { return cpu_ms(ours); }, [&] { return cpu_ms(theirs); }),
                 1.3);
    }
    if (wanted("lists")) bench_lists(label, path, db, rounds);
    const auto texts = bench::todays_valuations(dataset);
    const auto valuations = as_zantel(texts);
    if (wanted("write"))
      bench::row("write of " + std::to_string(assets) + " valuations", label,
                 bench::alternate(
                     rounds,
                     [&] {
                       check(zl::service::snapshot_service::submit_adjustment_session(*connection, valuations,
                                                                                      std::nullopt)
                                 .has_value(),
                             "session");
                     },
                     [&] { plain::write_valuations(db, texts); }),
                 1.3);
    // A whole import at a million valuations takes seconds a side; the smaller sizes show its growth.
    if (assets * per_asset <= 100000 && wanted("import")) bench_import(label, path, db, rounds);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
  std::string sizes = "10k,100k,1M,1M/2000";
  int rounds = 7;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--sizes") == 0) sizes = argv[i + 1];
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--calls") == 0) calls = argv[i + 1];
    if (std::strcmp(argv[i], "--folder") == 0) datasets = argv[i + 1];
  }
  zl::platform::log::set_filter(zl::platform::log::Filter::Error);
  // As the program does at start.
  zl::platform::memory::keep_freed_memory();
  check(zl::infra::db::configure_engine().has_value(), "engine settings");
  struct Size {
    const char* label;
    int assets, per_asset;
  };
  for (const auto& [label, assets, per_asset] :
       {Size{"10k", 200, 50}, {"100k", 200, 500}, {"1M", 200, 5000}, {"1M/2000", 2000, 500}}) {
    if (("," + sizes + ",").find(std::string(",") + label + ",") == std::string::npos) continue;
    bench_size(label, assets, per_asset, rounds);
  }
  return 0;
}
