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

RoomRules rules() {
  std::vector<std::string> problems;
  auto parsed = parse_room_rules(kRules, problems);
  EXPECT_THAT(problems, IsEmpty());
  return parsed;
}

class RoomTree : public testing::Test {
 protected:
  void write(const std::string& relative, const std::string& text) {
    const auto path = dir_.path() / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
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
  EXPECT_EQ(r.room_of("platform/loose.h"), "");
  EXPECT_EQ(r.room_of("modelling/x.h"), "");
}

TEST(RoomRules, AllowsOnlyTheListedRooms) {
  const auto r = rules();
  EXPECT_TRUE(r.allows("model", "model"));
  EXPECT_TRUE(r.allows("model", "platform/decimal"));
  EXPECT_FALSE(r.allows("model", "platform/json"));
  EXPECT_TRUE(r.allows("platform/json", "platform/decimal"));
  EXPECT_FALSE(r.allows("platform/json", "platform/shell/core"));
  EXPECT_TRUE(r.allows("commands", "platform/shell/core"));
  EXPECT_FALSE(r.allows("service", "platform/shell/core"));
  EXPECT_FALSE(r.allows("service", "commands"));
}

TEST(RoomRules, ReportsMalformedRules) {
  std::vector<std::string> problems;
  parse_room_rules("model : nowhere\ninfra model\nservice odd : model\n", problems);
  EXPECT_THAT(problems, ElementsAre("rooms line 2: unknown word model", "rooms line 2: no ':'",
                                    "rooms line 3: unknown word odd",
                                    "room model may include nowhere, which is no room"));
}

TEST_F(RoomTree, AnUpwardIncludeFails) {
  write("src/commands/command_table.h", "#pragma once\n");
  write("src/service/portfolio.h", "#pragma once\n#include \"model/asset.h\"\n");
  write("src/model/asset.h", "#pragma once\n#include \"platform/decimal/decimal.h\"\n");
  write("src/platform/decimal/decimal.h", "#pragma once\n");
  write("src/model/holding.h", "#pragma once\n\n  #  include \"commands/command_table.h\"  // upward\n");
  write("src/service/events.cpp", "#include \"platform/shell/core/app.h\"\n#include <vector>\n");
  write("src/platform/shell/core/app.h", "#pragma once\n");
  // Generated headers and third-party ones are not the tree's to check.
  write("src/model/version.cpp", "#include \"zantel_version.h\"\n#include \"asset.h\"\n");

  EXPECT_THAT(
      check_includes(rules(), dir_.path()),
      ElementsAre("src/model/holding.h:3: model may not include src/commands/command_table.h (commands)",
                  "src/service/events.cpp:1: service may not include src/platform/shell/core/app.h "
                  "(platform/shell/core)"));
}

TEST_F(RoomTree, TestsFollowTheirRoomAndMayUseTheSharedOne) {
  write("src/model/asset.h", "#pragma once\n");
  write("src/service/portfolio.h", "#pragma once\n");
  write("tests/support/temp_dir.h", "#pragma once\n");
  write("tests/model/asset_fixture.h", "#pragma once\n");
  write("tests/service/portfolio_db.h", "#pragma once\n#include \"model/asset_fixture.h\"\n");
  write("tests/model/asset_test.cpp",
        "#include \"model/asset.h\"\n#include \"asset_fixture.h\"\n#include \"support/temp_dir.h\"\n"
        "#include \"service/portfolio.h\"\n#include \"service/portfolio_db.h\"\n");
  write("tests/support/helper.cpp", "#include \"support/temp_dir.h\"\n");
  write("src/support/misplaced.h", "#pragma once\n");

  EXPECT_THAT(
      check_includes(rules(), dir_.path()),
      ElementsAre("src/support/misplaced.h: lies in no room of cmake/rooms.cmake",
                  "tests/model/asset_test.cpp:4: model may not include src/service/portfolio.h (service)",
                  "tests/model/asset_test.cpp:5: model may not include tests/service/portfolio_db.h "
                  "(service)"));
}

TEST(RoomTable, MatchesTheRulesRowByRow) {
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
  EXPECT_THAT(check_room_table(rules(), page),
              ElementsAre("room table: model may include `platform/decimal`, the page says `platform/decimal "
                          "platform/json`",
                          "room table: the row of `src/infra/` names no room of cmake/rooms.cmake",
                          "room table: commands has no row"));
}

}  // namespace
