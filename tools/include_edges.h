// Which file includes which, as the compiler follows them: each compile command of the build's compile
// database is run again as the preprocessor alone, and its line markers give every file it entered and
// the file and line it entered it from. So no spelling of an include (quoted or angled, a macro that
// names the file, a file of any extension) is out of sight.
#pragma once

#include <filesystem>
#include <istream>
#include <string>
#include <vector>

namespace zantel_tools {

struct IncludeEdge {
  std::filesystem::path from;  // absolute and normal
  int line = 0;                // of the include in `from`
  std::filesystem::path to;    // absolute and normal

  auto operator<=>(const IncludeEdge&) const = default;
};

struct CompileCommand {
  std::filesystem::path directory;
  std::vector<std::string> arguments;  // the compiler first
  std::filesystem::path file;
};

// The entries of a compile database (compile_commands.json); a malformed one is an error in `problems`.
std::vector<CompileCommand> parse_compile_commands(const std::string& json_text,
                                                   std::vector<std::string>& problems);

// The includes a preprocessor's output (with line markers) records; relative paths are taken from
// `directory`.
std::vector<IncludeEdge> edges_from_line_markers(std::istream& preprocessed,
                                                 const std::filesystem::path& directory);

// Every include the compiler follows for the commands, each once, sorted; a command the preprocessor
// fails on is an error in `problems`. The commands run side by side.
std::vector<IncludeEdge> compiler_includes(const std::vector<CompileCommand>& commands,
                                           std::vector<std::string>& problems);

}  // namespace zantel_tools
