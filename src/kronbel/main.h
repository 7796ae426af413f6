// kronbel, the console benchmark: imports each dataset bench_<n>.json into scratch databases through the
// library's own backup import, times the import and the read paths, and writes a JSON report. One
// thread; the library's log records are silenced while it runs.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace kronbel {

// `args[0]` is the program's path. Returns the exit status: 0 after the report, 2 without datasets, 3
// when an import run fails, 101 on a fatal stop. `out` carries the report only, `err` the progress lines,
// the final line and the failure texts.
int main(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace kronbel
