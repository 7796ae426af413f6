// Writes an empty database in zantel's current schema to the path given, for the plain baselines, which
// build on it without linking anything of zantel.
//   bench_schema <path>
#include <cstdio>
#include <filesystem>

#include "infra/db/db.h"
#include "platform/log/log.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_schema <path>\n");
    return 2;
  }
  zantel_lib::platform::log::set_filter(zantel_lib::platform::log::Filter::Error);
  std::filesystem::remove(argv[1]);
  if (auto made = zantel_lib::infra::db::init_db(argv[1]); !made) {
    std::fprintf(stderr, "bench_schema: %s\n", made.error().full().c_str());
    return 1;
  }
  return 0;
}
