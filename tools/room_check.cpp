// Build step: fails when an include that the compiler follows in src/ or tests/ crosses the room rules,
// when a file lies in no room, or when the room table of docs/architecture.md no longer says what the
// rules say (tools/room_rules.h). The includes come from the build's own compile commands, run as the
// preprocessor alone (tools/include_edges.h).
//
//   zantel_room_check <rules file> <source root> <compile database> [<stamp file> <depfile>]
//
// The stamp file is touched when everything holds, and the depfile names every file the compiler
// entered, so the build reruns the check only when one of them changes.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "include_edges.h"
#include "room_rules.h"

namespace fs = std::filesystem;

namespace {

// A path as a make rule names it.
std::string escaped(const std::string& path) {
  std::string out;
  for (const char c : path) {
    if (c == ' ' || c == '#' || c == '\\') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The commands that compile the tree's own files: those of src/ and tests/, and the unity sources
// CMake gathers them in; the generated sources and the build-time programs are not the rules' to check.
std::vector<zantel_tools::CompileCommand> tree_commands(std::vector<zantel_tools::CompileCommand> all,
                                                        const fs::path& root) {
  std::erase_if(all, [&](const zantel_tools::CompileCommand& command) {
    const auto inside = command.file.lexically_relative(root);
    const auto top = inside.empty() ? std::string() : inside.begin()->string();
    return top != "src" && top != "tests" && command.file.parent_path().filename() != "Unity";
  });
  return all;
}

// A make rule: the stamp depends on each compiled file and each file of the checkout included.
void write_depfile(const fs::path& depfile, const std::string& stamp, const fs::path& root,
                   const std::vector<zantel_tools::CompileCommand>& commands,
                   const std::vector<zantel_tools::IncludeEdge>& edges) {
  std::set<fs::path> files;
  for (const auto& command : commands) files.insert(command.file);
  for (const auto& edge : edges) files.insert({edge.from, edge.to});
  std::ofstream out(depfile);
  out << escaped(stamp) << ':';
  for (const auto& file : files) {
    const auto inside = file.lexically_relative(root);
    if (!inside.empty() && *inside.begin() != "..") out << " \\\n  " << escaped(file.string());
  }
  out << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 6) {
    std::cerr << "usage: zantel_room_check <rules file> <source root> <compile database> [<stamp file> "
                 "<depfile>]\n";
    return 2;
  }
  const fs::path root = fs::absolute(argv[2]).lexically_normal();
  std::vector<std::string> findings;
  const auto rules = zantel_tools::parse_room_rules(read_text(argv[1]), findings);
  const auto commands =
      tree_commands(zantel_tools::parse_compile_commands(read_text(argv[3]), findings), root);
  const auto edges = zantel_tools::compiler_includes(commands, findings);
  for (auto& finding : zantel_tools::check_placement(rules, root)) findings.push_back(std::move(finding));
  for (auto& finding : zantel_tools::check_includes(rules, root, edges))
    findings.push_back(std::move(finding));
  for (auto& finding : zantel_tools::check_room_table(rules, read_text(root / "docs/architecture.md"))) {
    findings.push_back(std::move(finding));
  }
  for (const auto& finding : findings) std::cerr << finding << '\n';
  if (!findings.empty()) {
    std::cerr << findings.size() << " breaches of the room rules (cmake/rooms.cmake)\n";
    return 1;
  }
  if (argc == 6) {
    std::ofstream(argv[4]).put('\n');
    write_depfile(argv[5], argv[4], root, commands, edges);
  }
  return 0;
}
