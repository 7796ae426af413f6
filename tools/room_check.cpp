// Build step: fails when an `#include "..."` of src/ or tests/ crosses the room rules, or when the room
// table of docs/architecture.md no longer says what the rules say (tools/room_rules.h).
//
//   zantel_room_check <rules file> <source root> [<stamp file>]
//
// The stamp file is touched when everything holds, so the build reruns the check only on a change.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "room_rules.h"

namespace {

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: zantel_room_check <rules file> <source root> [<stamp file>]\n";
    return 2;
  }
  const std::filesystem::path root = argv[2];
  std::vector<std::string> findings;
  const auto rules = zantel_tools::parse_room_rules(read_text(argv[1]), findings);
  for (auto& finding : zantel_tools::check_includes(rules, root)) findings.push_back(std::move(finding));
  for (auto& finding : zantel_tools::check_room_table(rules, read_text(root / "docs/architecture.md"))) {
    findings.push_back(std::move(finding));
  }
  for (const auto& finding : findings) std::cerr << finding << '\n';
  if (!findings.empty()) {
    std::cerr << findings.size() << " breaches of the room rules (cmake/rooms.cmake)\n";
    return 1;
  }
  if (argc == 4) std::ofstream(argv[3]).put('\n');
  return 0;
}
