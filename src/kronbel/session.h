// What kronbel's scenario groups share: the invocation (options, standard error, the results list) and
// the dataset whose turn it is; finishing a scenario appends its result and writes its progress line.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "infra/db/sqlite.h"
#include "kronbel/datasets.h"
#include "kronbel/options.h"
#include "kronbel/report.h"

namespace kronbel {

struct Session {
  const BenchOptions& options;
  std::ostream& err;
  std::vector<ScenarioResult> results;
};

struct DatasetTurn {
  const BenchDataset& dataset;
  std::string name;               // "bench_{n}"
  std::string label;              // "{n} snapshots"
  std::filesystem::path read_db;  // the seeded read database
};

// Appends `result`, then writes "[done] {scenario} bench_{n}" to standard error.
void finish(Session& session, const DatasetTurn& turn, ScenarioResult result);

// A read connection on the turn's read database (standard flags); a failure is a fatal stop.
zantel_lib::infra::db::Connection open_read(const DatasetTurn& turn);

// Removes a scratch file with its journal; a failed removal is not reported.
void remove_scratch(const std::filesystem::path& path);

}  // namespace kronbel
