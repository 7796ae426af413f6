// The room rules of the source tree: which room a file of src/ or tests/ lies in, and which rooms each
// may include. The rules are declared once, in cmake/rooms.cmake, which writes them to a text file:
//
//   <room> [tests] [shared] : <room it may include>...
//
// A room is a path under src/ (a folder, or a single file); `<dir>/*` stands for each folder below <dir>
// that is not a room of its own. `tests` marks a room found only under tests/; a `shared` room may be
// included by every test. A file of tests/<room> may include what src/<room> may, from src/ and tests/.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "include_edges.h"

namespace zantel_tools {

struct Room {
  std::string name;
  bool tests_only = false;
  bool shared = false;
  std::vector<std::string> may;
};

struct RoomRules {
  std::vector<Room> rooms;

  // The room of a path relative to src/ or tests/ ("platform/json/record.h" -> "platform/json"), or ""
  // when no room holds it.
  std::string room_of(const std::string& relative) const;
  const Room* find(const std::string& name) const;
  // Whether a file of room `from` may include one of room `to` (its own room always).
  bool allows(const std::string& from, const std::string& to) const;
};

// The rules from the text cmake/rooms.cmake writes; a malformed line is an error in `problems`.
RoomRules parse_room_rules(const std::string& text, std::vector<std::string>& problems);

// Every file of src/ and tests/ below `root` that lies in no room, as "<path>: <what>".
std::vector<std::string> check_placement(const RoomRules& rules, const std::filesystem::path& root);

// Every include among the files of src/ and tests/ below `root` (`edges`, from the compiler) that the
// rules do not allow, as "<path>:<line>: <what>", sorted. Files outside the two (system and generated
// headers) are not the tree's to check.
std::vector<std::string> check_includes(const RoomRules& rules, const std::filesystem::path& root,
                                        const std::vector<IncludeEdge>& edges);

// Where the room table of the architecture page (`markdown`) differs from the rules: each room has one
// row whose first cell starts with `src/<room>` (`tests/<room>` for a room of tests/ only) and whose last
// cell names in backticks exactly the rooms it may include.
std::vector<std::string> check_room_table(const RoomRules& rules, const std::string& markdown);

}  // namespace zantel_tools
