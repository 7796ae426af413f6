/*
 * Parses room declarations into RoomRules, then compares a source tree, a list of include edges
 * and a Markdown table with them, returning what differs as lines of text. A path becomes a room
 * name through room_of, the name becomes a Room through find, and allows decides between two
 * names. The file checks strip src/ or tests/ before the lookup, so a folder under both has one
 * room name, and TreeFile keeps the side apart. Parsing keeps going past a bad line, so the caller
 * has to look at the problems list before relying on the checks.
 */
#include "room_rules.h"

#include <algorithm>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

namespace fs = std::filesystem;

namespace zantel_tools {

namespace {

// The character after the prefix must be a slash, so "platform2/a.h" is not below "platform". A
// path equal to `dir` does not count as below it.
bool starts_with_dir(const std::string& path, const std::string& dir) {
  return path.size() > dir.size() && path.starts_with(dir) && path[dir.size()] == '/';
}

bool is_pattern(const std::string& name) {
  return name.ends_with("/*");
}

std::string pattern_dir(const std::string& name) {
  return name.substr(0, name.size() - 2);
}

// The folder of `pattern` that holds `relative` ("platform/*", "platform/json/record.h" ->
// "platform/json"), or "".
std::string pattern_instance(const std::string& pattern, const std::string& relative) {
  const std::string dir = pattern_dir(pattern);
  if (!starts_with_dir(relative, dir)) return "";
  // The search starts after the slash that follows `dir`, so it finds the end of the next folder
  // name. A file directly in the folder, such as "platform/main.cpp", has no second slash and
  // belongs to no instance.
  const auto slash = relative.find('/', dir.size() + 1);
  if (slash == std::string::npos) return "";
  return relative.substr(0, slash);
}

std::string trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return "";
  const auto last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

// The texts between pairs of backticks, in order. Each round resumes behind the closing backtick,
// so a closing one is never taken for an opening one; an unpaired last backtick ends the scan.
std::vector<std::string> backticked(std::string_view cell) {
  std::vector<std::string> names;
  for (auto open = cell.find('`'); open != std::string_view::npos; open = cell.find('`', open)) {
    const auto close = cell.find('`', open + 1);
    if (close == std::string_view::npos) break;
    names.emplace_back(cell.substr(open + 1, close - open - 1));
    open = close + 1;
  }
  return names;
}

std::string joined(const std::set<std::string>& names) {
  std::string out;
  for (const auto& name : names) out += (out.empty() ? "" : " ") + name;
  return out;
}

bool is_source(const fs::path& path) {
  const auto ext = path.extension();
  return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc";
}

}  // namespace

std::string RoomRules::room_of(const std::string& relative) const {
  std::string best;
  bool best_explicit = false;
  for (const auto& room : rooms) {
    std::string candidate;
    if (is_pattern(room.name)) {
      candidate = pattern_instance(room.name, relative);
    } else if (relative == room.name || starts_with_dir(relative, room.name)) {
      candidate = room.name;
    }
    if (candidate.empty()) continue;
    const bool explicit_room = !is_pattern(room.name);
    if (candidate.size() > best.size() ||
        (candidate.size() == best.size() && explicit_room && !best_explicit)) {
      best = candidate;
      best_explicit = explicit_room;
    }
  }
  return best;
}

// Exact names go first, so a folder declared as its own room is not answered by the pattern around
// it. The result points into `rooms` and is valid only while that vector stays unchanged.
const Room* RoomRules::find(const std::string& name) const {
  for (const auto& room : rooms) {
    if (room.name == name) return &room;
  }
  for (const auto& room : rooms) {
    // pattern_instance wants a path inside the folder, so a made-up file is appended:
    // "platform/json/x" gives back "platform/json" and matches. The deeper name
    // "platform/json/sub" gives "platform/json" too, which differs from it, so it is refused.
    if (is_pattern(room.name) && pattern_instance(room.name, name + "/x") == name) return &room;
  }
  return nullptr;
}

bool RoomRules::allows(const std::string& from, const std::string& to) const {
  if (from == to) return true;
  const Room* room = find(from);
  if (room == nullptr) return false;
  const Room* target = find(to);
  if (target == nullptr) return false;
  return std::ranges::any_of(room->may, [&](const std::string& may) {
    return may == to || (is_pattern(may) && may == target->name);
  });
}

// A line with problems still adds its room, holding whatever could be read.
RoomRules parse_room_rules(const std::string& text, std::vector<std::string>& problems) {
  RoomRules rules;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (trim(line).empty()) continue;
    std::istringstream words(line);
    Room room;
    words >> room.name;
    std::string word;
    bool colon = false;
    // Words are split at white space, so the colon must stand alone: in "core: util" the room is
    // named "core:" and "util" is an unknown word. Testing `colon` first leaves the word after it
    // unread for the loop that fills `may`.
    while (!colon && words >> word) {
      if (word == ":") {
        colon = true;
      } else if (word == "tests") {
        room.tests_only = true;
      } else if (word == "shared") {
        room.shared = true;
      } else {
        problems.push_back("rooms line " + std::to_string(number) + ": unknown word " + word);
      }
    }
    if (!colon) problems.push_back("rooms line " + std::to_string(number) + ": no ':'");
    while (words >> word) room.may.push_back(word);
    rules.rooms.push_back(std::move(room));
  }
  // Runs after all lines are read, so a room may name one declared further down.
  for (const auto& room : rules.rooms) {
    for (const auto& may : room.may) {
      if (rules.find(may) == nullptr) {
        problems.push_back("room " + room.name + " may include " + may + ", which is no room");
      }
    }
  }
  return rules;
}

namespace {

// A file below root as its top folder ("src" or "tests") and its path below that, or nothing for a file
// outside src/ and tests/.
struct TreeFile {
  bool test = false;
  std::string relative;
};

std::optional<TreeFile> tree_file(const fs::path& root, const fs::path& path) {
  const fs::path inside = path.lexically_relative(root);
  // The comparison is purely lexical. An empty result means the two paths cannot be related, and a
  // leading ".." means the file lies outside root.
  if (inside.empty() || *inside.begin() == "..") return std::nullopt;
  const auto top = inside.begin()->string();
  if (top != "src" && top != "tests") return std::nullopt;
  return TreeFile{top == "tests", inside.lexically_relative(top).generic_string()};
}

std::string tree_path(const TreeFile& file) {
  return (file.test ? "tests/" : "src/") + file.relative;
}

// The room a file lies in, or null.
const Room* room_of_file(const RoomRules& rules, const TreeFile& file) {
  const std::string name = rules.room_of(file.relative);
  const Room* room = name.empty() ? nullptr : rules.find(name);
  // A room for tests only does not hold a file of src/, even when the path matches.
  return room == nullptr || (room->tests_only && !file.test) ? nullptr : room;
}

}  // namespace

std::vector<std::string> check_placement(const RoomRules& rules, const fs::path& root) {
  std::vector<std::string> findings;
  for (const char* top : {"src", "tests"}) {
    // The directory iterator throws on a missing folder, so a tree without src or tests is skipped
    // here.
    if (!fs::is_directory(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      if (!entry.is_regular_file() || !is_source(entry.path())) continue;
      const TreeFile file{std::string_view(top) == "tests",
                          entry.path().lexically_relative(root / top).generic_string()};
      if (room_of_file(rules, file) == nullptr)
        findings.push_back(tree_path(file) + ": lies in no room of cmake/rooms.cmake");
    }
  }
  // Directory iteration has no fixed order; sorting makes the output repeatable.
  std::ranges::sort(findings);
  return findings;
}

std::vector<std::string> check_includes(const RoomRules& rules, const fs::path& root,
                                        const std::vector<IncludeEdge>& edges) {
  // tree_file compares path components without touching the disk, so a root such as "." has to be
  // made absolute and normal to match absolute edge paths.
  const fs::path normal_root = fs::absolute(root).lexically_normal();
  std::vector<std::string> findings;
  for (const auto& edge : edges) {
    const auto from = tree_file(normal_root, edge.from);
    const auto to = tree_file(normal_root, edge.to);
    if (!from || !to) continue;
    // A file in no room that includes is reported where it is included, or as a file of its own.
    const Room* room = room_of_file(rules, *from);
    if (room == nullptr) continue;
    const std::string where = tree_path(*from) + ":" + std::to_string(edge.line) + ": ";
    const Room* target = room_of_file(rules, *to);
    if (target == nullptr) {
      findings.push_back(where + "includes " + tree_path(*to) +
                         ", which lies in no room of cmake/rooms.cmake");
      continue;
    }
    const std::string from_room = rules.room_of(from->relative), to_room = rules.room_of(to->relative);
    // This must come before allows: src/core and tests/core are both room "core", and allows
    // accepts equal names at once.
    if (to->test && !from->test) {
      findings.push_back(where + "the program may not include the test file " + tree_path(*to));
      continue;
    }
    // `shared` opens only the room's files under tests/; an include of its src/ files still needs
    // an entry in `may`.
    if (rules.allows(from_room, to_room) || (to->test && target->shared)) continue;
    findings.push_back(where + from_room + " may not include " + tree_path(*to) + " (" + to_room + ")");
  }
  std::ranges::sort(findings);
  // unique drops only neighbouring duplicates, so it depends on the sort above. Equal edges then
  // give one finding.
  findings.erase(std::unique(findings.begin(), findings.end()), findings.end());
  return findings;
}

std::vector<std::string> check_room_table(const RoomRules& rules, const std::string& markdown) {
  std::vector<std::string> findings;
  std::set<std::string> seen;
  std::istringstream lines(markdown);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.starts_with('|')) continue;
    std::vector<std::string> cells;
    // Dropping the leading bar keeps the first cell from being empty. getline yields no further
    // cell after a closing bar at the end of the line, so cells.back() is the last written one.
    std::istringstream row(line.substr(1));
    for (std::string cell; std::getline(row, cell, '|');) cells.push_back(trim(cell));
    if (cells.size() < 2) continue;
    const auto first = backticked(cells.front());
    // Heading and separator rows without backticks in the first cell drop out here.
    if (first.empty()) continue;
    std::string name = first.front();
    bool tests_row = false;
    if (name.starts_with("src/")) {
      name.erase(0, 4);
    } else if (name.starts_with("tests/")) {
      name.erase(0, 6);
      tests_row = true;
    } else {
      continue;
    }
    if (name.ends_with('/')) name.pop_back();
    if (name.empty()) continue;
    const Room* room = nullptr;
    for (const auto& candidate : rules.rooms) {
      if (candidate.name == name) room = &candidate;
    }
    if (room == nullptr || room->tests_only != tests_row) {
      findings.push_back("room table: the row of `" + first.front() + "` names no room of cmake/rooms.cmake");
      continue;
    }
    // Only rows that matched a room are recorded, so a row with the wrong prefix is reported here
    // and its room again below as having no row.
    if (!seen.insert(name).second) findings.push_back("room table: " + name + " has two rows");
    const auto listed = backticked(cells.back());
    // As sets, the order and repetition of names make no difference.
    const std::set<std::string> written(listed.begin(), listed.end());
    const std::set<std::string> declared(room->may.begin(), room->may.end());
    if (written != declared) {
      findings.push_back("room table: " + name + " may include `" + joined(declared) + "`, the page says `" +
                         joined(written) + "`");
    }
  }
  for (const auto& room : rules.rooms) {
    if (!seen.contains(room.name)) findings.push_back("room table: " + room.name + " has no row");
  }
  return findings;
}

}  // namespace zantel_tools
