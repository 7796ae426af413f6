/*
 * Keeps the steps the scenario groups share: recording a result with its progress line, opening
 * the read database and deleting scratch files.
 */
#include "kronbel/session.h"

#include <system_error>

#include "infra/db/db.h"
#include "kronbel/stop.h"

namespace kronbel {

void finish(Session& session, const DatasetTurn& turn, ScenarioResult result) {
  // Built before the result is moved into the list, since its scenario name is read here.
  const std::string line =
      "[done] " + result.scenario + " bench_" + std::to_string(turn.dataset.number) + "\n";
  session.results.push_back(std::move(result));
  session.err << line;
  session.err.flush();
  if (!session.err) fatal("write standard error", "the stream refused the text");
}

zantel_lib::infra::db::Connection open_read(const DatasetTurn& turn) {
  return must(zantel_lib::infra::db::open_connection(turn.read_db));
}

void remove_scratch(const std::filesystem::path& path) {
  // The error_code overloads report failure without throwing, so a missing file does no harm.
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  // += appends without a separator: "x.db" becomes "x.db-journal".
  std::filesystem::remove(std::filesystem::path(path) += "-journal", ignored);
}

}  // namespace kronbel
