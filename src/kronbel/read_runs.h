// The run loop of the read scenarios: a fresh read connection per run, opened and closed outside the
// timed span; the body reads the clock itself, where its scenario's span ends.
#pragma once

#include <cstdint>
#include <vector>

#include "kronbel/session.h"
#include "kronbel/stopwatch.h"

namespace kronbel {

// `body(connection, run_index, clock)` returns the run's milliseconds, read from `clock`.
template <class Body>
std::vector<RunRecord> timed_runs(const Session& session, const DatasetTurn& turn, Body&& body) {
  std::vector<RunRecord> runs;
  for (std::uint64_t r = 0; r < session.options.runs; ++r) {
    auto connection = open_read(turn);
    const Stopwatch clock;
    const double ms = body(connection, r, clock);
    runs.push_back({r, ms});
  }
  return runs;
}

}  // namespace kronbel
