/*
 * Turns a build's compile database into the list of includes that the compiler really follows. The
 * database text is parsed into commands, each command is rewritten to preprocess only, and worker
 * threads run these as child processes whose output comes back through a pipe. The line markers in
 * that output are replayed on a stack of open files, and each return to an including file yields
 * one edge. The edges of all commands meet in one sorted set, while failures are gathered as
 * messages so that one bad command does not stop the rest.
 */
#include "include_edges.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace zantel_tools {

namespace {

// The words of a command line as a POSIX shell splits it (the quoting CMake writes).
std::vector<std::string> shell_words(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  // Tells an empty quoted word from no word at all: `a '' b` gives three words, the second empty,
  // while a run of blanks adds none.
  bool in_word = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == ' ' || c == '\t') {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
      continue;
    }
    in_word = true;
    if (c == '\\' && i + 1 < line.size()) {
      word += line[++i];
    } else if (c == '\'') {
      const auto close = line.find('\'', i + 1);
      word += line.substr(i + 1, close - i - 1);
      i = close == std::string_view::npos ? line.size() : close;
    } else if (c == '"') {
      // Inside double quotes a backslash is dropped only before one of the four characters below;
      // before any other it stays in the word.
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size() &&
            std::string_view("\"\\$`").find(line[i + 1]) != std::string_view::npos)
          ++i;
        word += line[i];
      }
    } else {
      word += c;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

// Works on the text of the path alone, without resolving symbolic links: `../src/a.h` taken from
// `/r/build` becomes `/r/src/a.h`. One spelling per path lets edges from different commands
// compare equal.
fs::path normal(const fs::path& path, const fs::path& directory) {
  return (path.is_absolute() ? path : directory / path).lexically_normal();
}

// The arguments that run `command` as the preprocessor alone, its output on standard output. Macros
// are left unexpanded outside the directives, which is all the includes need and halves the output.
std::vector<std::string> preprocessor_arguments(const CompileCommand& command) {
  std::vector<std::string> out;
  const auto& in = command.arguments;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const auto& a = in[i];
    if (a == "-o" || a == "-MF" || a == "-MT" || a == "-MQ") {
      ++i;
    } else if (a != "-c" && a != "-MD" && a != "-MMD") {
      out.push_back(a);
    }
  }
  // Inserting behind the compiler needs at least one argument, which parse_compile_commands
  // ensures. `c++ -c a.cpp -o a.o` becomes `c++ -E -fdirectives-only a.cpp`.
  out.insert(out.begin() + 1, {"-E", "-fdirectives-only"});
  return out;
}

// Runs `arguments` in `directory` and reads its standard output into edges; false when it fails.
bool preprocess(const std::vector<std::string>& arguments, const fs::path& directory,
                std::vector<IncludeEdge>& edges) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  // The directory changes in the child only, since the working directory of this process is shared
  // by all workers.
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  std::vector<char*> argv;
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its own write end, or the read loop below would never see the end of
  // the output.
  close(pipe_ends[1]);
  if (spawned != 0) {
    close(pipe_ends[0]);
    return false;
  }
  // The output is drained before the wait: a child blocked on a full pipe would never exit.
  std::string output;
  char buffer[1 << 16];
  for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    output.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipe_ends[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  std::istringstream text(std::move(output));
  // Edges read from a failed run are kept too; the return value alone reports the failure.
  auto found = edges_from_line_markers(text, directory);
  edges.insert(edges.end(), found.begin(), found.end());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::vector<CompileCommand> parse_compile_commands(const std::string& json_text,
                                                   std::vector<std::string>& problems) {
  std::vector<CompileCommand> commands;
  // With exceptions off, malformed text gives a discarded value, which is no array, so the test
  // below catches it as well.
  const auto json = nlohmann::json::parse(json_text, nullptr, false);
  if (!json.is_array()) {
    problems.push_back("the compile database is not a JSON array");
    return commands;
  }
  for (const auto& entry : json) {
    if (!entry.is_object() || !entry.contains("directory") || !entry.contains("file") ||
        !(entry.contains("command") || entry.contains("arguments"))) {
      problems.push_back("a compile database entry lacks its directory, file or command");
      continue;
    }
    CompileCommand command;
    command.directory = entry["directory"].get<std::string>();
    command.file = normal(entry["file"].get<std::string>(), command.directory);
    command.arguments = entry.contains("arguments") ? entry["arguments"].get<std::vector<std::string>>()
                                                    : shell_words(entry["command"].get<std::string>());
    if (command.arguments.empty()) {
      problems.push_back("the compile database's entry of " + command.file.string() + " has no command");
      continue;
    }
    commands.push_back(std::move(command));
  }
  return commands;
}

std::vector<IncludeEdge> edges_from_line_markers(std::istream& preprocessed, const fs::path& directory) {
  // A marker is `# <line> "<file>" <flags>`: flag 1 enters a file, flag 2 returns to one at the line
  // after the include, no flag names the file at hand.
  std::vector<IncludeEdge> edges;
  std::vector<fs::path> stack;
  std::string line;
  while (std::getline(preprocessed, line)) {
    // Without macro expansion, a marker keeps the indentation of its include.
    std::size_t pos = line.find_first_not_of(" \t");
    if (pos == std::string::npos || line.compare(pos, 2, "# ") != 0) continue;
    pos += 2;
    // A directive spelled `# define` passes the test above; the digit is what marks a line marker.
    if (pos >= line.size() || line[pos] < '0' || line[pos] > '9') continue;
    const int number = std::stoi(line.substr(pos));
    pos = line.find('"', pos);
    if (pos == std::string::npos) continue;
    std::string name;
    for (++pos; pos < line.size() && line[pos] != '"'; ++pos) {
      if (line[pos] == '\\' && pos + 1 < line.size()) ++pos;
      name += line[pos];
    }
    std::istringstream flags(line.substr(std::min(pos + 1, line.size())));
    int first_flag = 0;
    flags >> first_flag;
    const fs::path file = name.starts_with('<') ? fs::path(name) : normal(name, directory);
    if (first_flag == 1) {
      stack.push_back(file);
    } else if (first_flag == 2) {
      // A return needs both the file left and the one that included it.
      if (stack.size() < 2) continue;
      const fs::path included = stack.back();
      stack.pop_back();
      stack.back() = file;
      edges.push_back({file, number - 1, included});
    } else if (stack.empty()) {
      stack.push_back(file);
    } else {
      // The name changes but the depth does not, so the next return still pops the right entry.
      stack.back() = file;
    }
  }
  return edges;
}

std::vector<IncludeEdge> compiler_includes(const std::vector<CompileCommand>& commands,
                                           std::vector<std::string>& problems) {
  std::atomic<std::size_t> next = 0;
  std::mutex mutex;
  std::set<IncludeEdge> all;
  std::vector<std::string> failed;
  const auto work = [&] {
    // Each worker collects its edges privately and takes the lock once at the end to merge them.
    std::vector<IncludeEdge> edges;
    for (std::size_t i; (i = next++) < commands.size();) {
      const auto& command = commands[i];
      if (!preprocess(preprocessor_arguments(command), command.directory, edges)) {
        std::lock_guard lock(mutex);
        failed.push_back(command.file.string() + ": the preprocessor failed on it");
      }
    }
    std::lock_guard lock(mutex);
    all.insert(edges.begin(), edges.end());
  };
  // hardware_concurrency may be 0, hence the lower bound; the added 1 keeps the upper bound valid
  // when there are no commands. With 8 threads and 3 commands, 4 workers start.
  const std::size_t count =
      std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, commands.size() + 1);
  std::vector<std::thread> workers;
  for (std::size_t i = 0; i < count; ++i) workers.emplace_back(work);
  for (auto& worker : workers) worker.join();
  // Workers finish in no fixed order, so sorting keeps the messages the same from run to run.
  std::ranges::sort(failed);
  problems.insert(problems.end(), failed.begin(), failed.end());
  return {all.begin(), all.end()};
}

}  // namespace zantel_tools
