/*
 * Checks the room rules, which say which source folder may include which, from the parsing of the
 * rules text to the findings reported. Some tests feed text straight to the parsers for rules,
 * compile commands and the documented table. The RoomTree tests write small source trees to disk
 * and collect includes through the build's own compiler, so that macros, relative paths and nested
 * files count as they do in a real build. Nearly all share the rules in kRules, and the expected
 * findings are compared in exact wording and order.
 */
#include "room_rules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using zantel_tools::check_includes;
using zantel_tools::check_placement;
using zantel_tools::check_room_table;
using zantel_tools::parse_room_rules;
using zantel_tools::RoomRules;

constexpr const char* kRules =
    "platform/* : platform/*\n"
    "platform/shell/core : platform/*\n"
    "model : platform/decimal\n"
    "service : model platform/*\n"
    "commands : service model platform/shell/core platform/*\n"
    "support tests shared :\n";

// EXPECT is used rather than ASSERT because gtest's fatal assertions need a function that returns
// void.
RoomRules rules() {
  std::vector<std::string> problems;
  auto parsed = parse_room_rules(kRules, problems);
  EXPECT_THAT(problems, IsEmpty());
  return parsed;
}

// A source tree in a temporary folder, its files compiled one to a command by the build's compiler.
class RoomTree : public testing::Test {
 protected:
  // Each file names itself in a comment: GCC takes two headers of the same bytes for one under
  // #pragma once, and would enter only the first.
  void write(const std::string& relative, const std::string& text) {
    const auto path = dir_.path() / relative;
    std::filesystem::create_directories(path.parent_path());
    // The comment goes after the text so that the line numbers in the expected findings stay those
    // of `text`, which therefore has to end with a newline.
    std::ofstream(path) << text << "// " << relative << '\n';
  }

  // The breaches the compiler's includes of `sources` show, after the preprocessor's problems.
  std::vector<std::string> breaches(const std::vector<std::string>& sources) {
    std::vector<zantel_tools::CompileCommand> commands;
    for (const auto& source : sources) {
      const auto file = dir_.path() / source;
      // Both src and tests are include roots, with src searched first, so "model/asset.h" can be
      // found in either tree.
      commands.push_back({dir_.path(),
                          {ZANTEL_CXX_COMPILER, "-std=c++23", "-I" + (dir_.path() / "src").string(),
                           "-I" + (dir_.path() / "tests").string(), "-c", file.string(), "-o", "out.o"},
                          file});
    }
    std::vector<std::string> findings;
    // This call puts its own problems into `findings` first; the breaches are appended after them.
    const auto edges = zantel_tools::compiler_includes(commands, findings);
    for (auto& finding : check_includes(rules(), dir_.path(), edges)) findings.push_back(std::move(finding));
    return findings;
  }

  zantel_test::TempDir dir_;
};

TEST(RoomRules, PlacesAFileInTheNarrowestRoom) {
  const auto r = rules();
  EXPECT_EQ(r.room_of("platform/json/record.h"), "platform/json");
  EXPECT_EQ(r.room_of("platform/shell/core/app.h"), "platform/shell/core");
  // platform/shell is no room here, so its own files lie in the pattern's folder.
  EXPECT_EQ(r.room_of("platform/shell/shell.h"), "platform/shell");
  EXPECT_EQ(r.room_of("model/asset.h"), "model");
  // The file lies in platform itself, not in a folder below it, so the pattern does not match and
  // the room is empty.
  EXPECT_EQ(r.room_of("platform/loose.h"), "");
  // Rooms match whole folder names: modelling begins with model but is not that room.
  EXPECT_EQ(r.room_of("modelling/x.h"), "");
}

TEST(RoomRules, AllowsOnlyTheListedRooms) {
  const auto r = rules();
  // A room may include its own files although its line does not list it.
  EXPECT_TRUE(r.allows("model", "model"));
  EXPECT_TRUE(r.allows("model", "platform/decimal"));
  EXPECT_FALSE(r.allows("model", "platform/json"));
  EXPECT_TRUE(r.allows("platform/json", "platform/decimal"));
  // On the right-hand side, too, the pattern stops at one level, so it does not grant the nested
  // core room.
  EXPECT_FALSE(r.allows("platform/json", "platform/shell/core"));
  EXPECT_TRUE(r.allows("commands", "platform/shell/core"));
  EXPECT_FALSE(r.allows("service", "platform/shell/core"));
  // Permission runs one way: commands lists service, not the reverse.
  EXPECT_FALSE(r.allows("service", "commands"));
}

TEST(RoomRules, ReportsMalformedRules) {
  std::vector<std::string> problems;
  parse_room_rules("model : nowhere\ninfra model\nservice odd : model\n", problems);
  EXPECT_THAT(problems, ElementsAre("rooms line 2: unknown word model", "rooms line 2: no ':'",
                                    "rooms line 3: unknown word odd",
                                    "room model may include nowhere, which is no room"));
}

TEST_F(RoomTree, AForbiddenIncludeFailsInEverySpelling) {
  write("src/commands/command_table.h", "#pragma once\n");
  write("src/platform/decimal/decimal.h", "#pragma once\n");
  // This header includes an allowed room and a standard header; neither may give a finding.
  write("src/model/asset.h", "#pragma once\n#include \"platform/decimal/decimal.h\"\n#include <vector>\n");
  write("src/model/allowed.cpp", "#include \"asset.h\"\n#include <platform/decimal/decimal.h>\n");
  write("src/model/quoted.cpp", "#include \"model/asset.h\"\n\n  #  include \"commands/command_table.h\"\n");
  write("src/model/angled.cpp", "#include <commands/command_table.h>\n");
  write("src/model/relative.cpp", "#include \"../commands/command_table.h\"\n");
  // The target is known only once the macro is expanded, so a plain search of the text would miss
  // it.
  write("src/model/computed.cpp", "#define TABLE <commands/command_table.h>\n#include TABLE\n");
  write("src/model/rows.inc", "#include \"commands/command_table.h\"\n");
  // The breach is charged to rows.inc, where the directive stands, and not to this file that pulls
  // it in.
  write("src/model/through_inc.cpp", "#include \"rows.inc\"\n");
  // The second include of a header is never entered: the first one is the one reported.
  write("src/model/twice.cpp",
        "#include \"model/asset.h\"\n#include \"../model/asset.h\"\n#include "
        "\"commands/command_table.h\"\n#include \"commands/command_table.h\"\n");

  // Findings come sorted by path, not in the order of the sources given, and allowed.cpp must not
  // appear among them.
  EXPECT_THAT(
      breaches({"src/model/allowed.cpp", "src/model/quoted.cpp", "src/model/angled.cpp",
                "src/model/relative.cpp", "src/model/computed.cpp", "src/model/through_inc.cpp",
                "src/model/twice.cpp"}),
      ElementsAre("src/model/angled.cpp:1: model may not include src/commands/command_table.h (commands)",
                  "src/model/computed.cpp:2: model may not include src/commands/command_table.h (commands)",
                  "src/model/quoted.cpp:3: model may not include src/commands/command_table.h (commands)",
                  "src/model/relative.cpp:1: model may not include src/commands/command_table.h (commands)",
                  "src/model/rows.inc:1: model may not include src/commands/command_table.h (commands)",
                  "src/model/twice.cpp:3: model may not include src/commands/command_table.h (commands)"));
}

TEST_F(RoomTree, TestsFollowTheirRoomAndMayUseTheSharedOne) {
  write("src/model/asset.h", "#pragma once\n");
  write("src/service/portfolio.h", "#pragma once\n");
  write("tests/support/temp_dir.h", "#pragma once\n");
  write("tests/model/asset_fixture.h", "#pragma once\n");
  // A test folder takes on the rights of the room it is named after: service may include model, so
  // this include is allowed.
  write("tests/service/portfolio_db.h", "#pragma once\n#include \"model/asset_fixture.h\"\n");
  write("tests/model/asset_test.cpp",
        "#include \"model/asset.h\"\n#include \"asset_fixture.h\"\n#include \"support/temp_dir.h\"\n"
        "#include \"service/portfolio.h\"\n#include \"service/portfolio_db.h\"\n");
  write("tests/service/portfolio_test.cpp", "#include \"service/portfolio_db.h\"\n");
  // Both includes fail for different reasons. The first leaves src for tests, which is barred even
  // within the same room; the second finds a file directly in src, outside every room.
  write("src/model/peeks.cpp", "#include \"../../tests/model/asset_fixture.h\"\n#include \"../loose.inc\"\n");
  write("src/loose.inc", "\n");

  EXPECT_THAT(
      breaches({"tests/model/asset_test.cpp", "tests/service/portfolio_test.cpp", "src/model/peeks.cpp"}),
      ElementsAre("src/model/peeks.cpp:1: the program may not include the test file "
                  "tests/model/asset_fixture.h",
                  "src/model/peeks.cpp:2: includes src/loose.inc, which lies in no room of cmake/rooms.cmake",
                  "tests/model/asset_test.cpp:4: model may not include src/service/portfolio.h (service)",
                  "tests/model/asset_test.cpp:5: model may not include tests/service/portfolio_db.h "
                  "(service)"));
}

TEST_F(RoomTree, EverySourceLiesInARoom) {
  write("src/model/asset.h", "#pragma once\n");
  // The rules place support under tests, so a folder of that name in src is no room, while the
  // helper written below is accepted.
  write("src/support/misplaced.h", "#pragma once\n");
  write("src/loose.cpp", "\n");
  write("tests/support/helper.cpp", "\n");

  EXPECT_THAT(check_placement(rules(), dir_.path()),
              ElementsAre("src/loose.cpp: lies in no room of cmake/rooms.cmake",
                          "src/support/misplaced.h: lies in no room of cmake/rooms.cmake"));
}

TEST_F(RoomTree, AFileThePreprocessorFailsOnIsReported) {
  write("src/model/broken.cpp", "#include \"model/missing.h\"\n");

  const auto findings = breaches({"src/model/broken.cpp"});
  // ASSERT stops the test here, since findings[0] would be out of range on an empty list.
  ASSERT_EQ(findings.size(), 1u);
  // Only the end is compared, which leaves open what stands before the relative path.
  EXPECT_THAT(findings[0], testing::EndsWith("src/model/broken.cpp: the preprocessor failed on it"));
}

TEST(CompileCommands, AreReadAsTheShellSplitsThem) {
  std::vector<std::string> problems;
  // The command passes through two layers of quoting, JSON first and then the shell. For the
  // macro, JSON leaves -DDIR=\"/s/x\" and the shell rules then leave plain quotes. The adjoining
  // pieces '/s/it' and 's' join into /s/its, and the escaped blank keeps "a b" as one argument.
  const auto commands = zantel_tools::parse_compile_commands(
      R"([{"directory": "/b", "file": "../s/a.cpp",
           "command": "/usr/bin/c++ -DDIR=\\\"/s/x\\\" -I'/s/it''s' \"-I/s/x y\" a\\ b -c /s/a.cpp"},
          {"directory": "/b", "file": "/s/b.cpp", "arguments": ["c++", "-c", "/s/b.cpp"]},
          {"directory": "/b", "command": "c++"}])",
      problems);
  ASSERT_EQ(commands.size(), 2u);
  // The relative ../s/a.cpp is resolved against the entry's directory /b, giving /s/a.cpp.
  EXPECT_EQ(commands[0].file, "/s/a.cpp");
  EXPECT_THAT(commands[0].arguments,
              ElementsAre("/usr/bin/c++", "-DDIR=\"/s/x\"", "-I/s/its", "-I/s/x y", "a b", "-c", "/s/a.cpp"));
  EXPECT_THAT(commands[1].arguments, ElementsAre("c++", "-c", "/s/b.cpp"));
  // The third entry has no file; it is reported and left out, while the two before it are kept.
  EXPECT_THAT(problems, ElementsAre("a compile database entry lacks its directory, file or command"));
}

TEST(RoomTable, MatchesTheRulesRowByRow) {
  // The page mixes matching rows with faulty ones. Words outside backticks, like "other" and
  // "rooms" in the first row, do not count as rooms, and the rows for tests/ and frontend/ are
  // passed over without a finding.
  const std::string page =
      "| room | what lives there | may include |\n"
      "|---|---|---|\n"
      "| `src/platform/*` | the wire | other `platform/*` rooms |\n"
      "| `src/platform/shell/core` | the shell | `platform/*` |\n"
      "| `src/model/` | records | `platform/decimal`, `platform/json` |\n"
      "| `src/service/` | rules | `model`, `platform/*` |\n"
      "| `src/infra/` | storage | `model` |\n"
      "| `tests/support` | helpers | |\n"
      "| `tests/` | suites | |\n"
      "| `frontend/` | the page | `invoke` |\n";
  // Three kinds of mismatch are expected: model's row lists platform/json beyond its rule, infra
  // is no room, and commands is missing from the page. Missing rooms come after the findings on
  // rows.
  EXPECT_THAT(check_room_table(rules(), page),
              ElementsAre("room table: model may include `platform/decimal`, the page says `platform/decimal "
                          "platform/json`",
                          "room table: the row of `src/infra/` names no room of cmake/rooms.cmake",
                          "room table: commands has no row"));
}

}  // namespace
