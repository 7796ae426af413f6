/*
 * Checks the generated application context against what it has to agree with: the version in the
 * build file, the page in the source tree, and the shell's own grant, opener and file scope
 * checks. The listed operations and patterns are run through the enforcing functions, so a list
 * and its enforcement cannot drift apart unnoticed. The last test covers the version parser alone.
 */
#include "app/context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/shell/core/grants.h"
#include "service/update_service.h"
#include "support/temp_dir.h"

namespace zantel_lib::app {
namespace {

namespace fs = std::filesystem;

const platform::shell::AssetTable kNoAssets{{}};

// The version the top CMakeLists.txt gives the project, read from the file itself.
std::string project_version() {
  const std::string text = zantel_test::read_file(fs::path(ZANTEL_SOURCE_DIR) / "CMakeLists.txt");
  std::smatch match;
  // A non-fatal check, because the fatal kind needs a function returning void. Without a match the
  // function returns an empty string and the comparisons in the test fail too.
  EXPECT_TRUE(std::regex_search(text, match, std::regex(R"(project\(zantel VERSION ([0-9.]+))")));
  return match[1];
}

TEST(ContextTest, TheVersionShownIsTheProjectsAndThePackageCarriesItParsed) {
  const AppContext context = generate_context(kNoAssets);
  const std::string version = project_version();
  EXPECT_EQ(context.version, version);
  // The update check compares the same text the lock screen and Help show.
  EXPECT_EQ(service::update_service::current_version(), version);

  std::vector<int> numbers;
  std::istringstream parts(version);
  // "0.6.0" splits at the dots into 0, 6 and 0.
  for (std::string part; std::getline(parts, part, '.');) numbers.push_back(std::stoi(part));
  // Fatal, because the next check indexes three numbers.
  ASSERT_EQ(numbers.size(), 3U);
  EXPECT_EQ(context.package.version, (SemanticVersion{numbers[0], numbers[1], numbers[2]}));
}

TEST(ContextTest, TheWindowOpensAPageTheFrontEndBuildsAndTheGrantsNameIt) {
  const AppContext context = generate_context(kNoAssets);
  const platform::shell::WindowConfig& window = context.window;
  // The page is looked up in the source tree, so a renamed or removed page fails here before a
  // window ever opens on nothing.
  EXPECT_TRUE(fs::is_regular_file(fs::path(ZANTEL_SOURCE_DIR) / "frontend" / std::string(window.page)))
      << window.page;
  EXPECT_LE(window.min_width, window.width);
  EXPECT_LE(window.min_height, window.height);
  // Grants are looked up by window label; if the two names differed, the window would hold none of
  // the listed operations.
  EXPECT_EQ(context.capability.window, window.label);
  EXPECT_TRUE(platform::shell::is_granted(window.label, "window.close"));
}

TEST(ContextTest, EveryGrantedOperationPassesTheShellsCheckForTheMainWindowOnly) {
  const Capability capability = generate_context(kNoAssets).capability;
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(capability.operations.empty());
  for (const std::string_view operation : capability.operations) {
    EXPECT_TRUE(platform::shell::is_granted(capability.window, operation)) << operation;
    // The same operation under another label must fail, which shows that the grant depends on the
    // window and not on the operation alone.
    EXPECT_FALSE(platform::shell::is_granted("other", operation)) << operation;
  }
  const auto listed = [&](std::string_view operation) {
    return std::ranges::find(capability.operations, operation) != capability.operations.end();
  };
  // What the page calls, and what it must never be able to.
  for (const char* used :
       {"app.version", "event.listen", "event.unlisten", "window.close", "window.minimize",
        "window.start_dragging", "window.toggle_maximize", "dialog.open", "dialog.save", "fs.read_text_file",
        "fs.write_text_file", "opener.open_url", "log.write", "biometric.status", "biometric.authenticate"}) {
    EXPECT_TRUE(listed(used)) << used;
  }
  for (const char* refused : {"window.set_size", "window.set_position", "window.create", "fs.remove"}) {
    EXPECT_FALSE(listed(refused)) << refused;
  }
}

TEST(ContextTest, TheListedPatternsAreWhatTheOpenerAndTheFileScopeEnforce) {
  const Capability capability = generate_context(kNoAssets).capability;
  // Each opener pattern, filled in, opens; what no pattern names does not.
  ASSERT_FALSE(capability.opener_allow.empty());
  for (const std::string_view pattern : capability.opener_allow) {
    std::string url(pattern);
    // Each opener pattern must contain a star: without one, find gives npos and replace throws,
    // failing the test.
    url.replace(url.find('*'), 1, "example.org");
    EXPECT_TRUE(platform::shell::opener_allows(url)) << url;
  }
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.org", "example.org"}) {
    EXPECT_FALSE(platform::shell::opener_allows(url)) << url;
  }

  // Each file pattern, with $HOME a real folder and * one of its entries, is inside the scope; an entry
  // of a folder below it is not.
  const zantel_test::TempDir home;
  // The folder exists so that a star can stand for a real entry of the home folder; "inner/deeper"
  // is then one level too deep.
  fs::create_directories(home.path() / "inner");
  const platform::shell::FileScope scope(home.path());
  ASSERT_FALSE(capability.file_allow.empty());
  for (const std::string_view pattern : capability.file_allow) {
    std::string path(pattern);
    path.replace(path.find("$HOME"), 5, home.path().string());
    // The star is optional here, so a pattern naming the folder itself is checked as it stands.
    if (const auto star = path.find('*'); star != std::string::npos) path.replace(star, 1, "inner");
    EXPECT_TRUE(scope.allows(path)) << pattern;
  }
  EXPECT_FALSE(scope.allows(home.path() / "inner" / "deeper"));
}

TEST(ContextTest, SemanticVersionsParseOnlyInTheirPlainForm) {
  struct Case {
    const char* text;
    std::optional<SemanticVersion> expected;
  };
  // Exactly three plain numbers are accepted. "0.06.0" fails for its leading zero, "0..0" for its
  // empty middle part, and 99999999999 because it exceeds 2147483647, the largest 32-bit int.
  const Case cases[] = {
      {"0.6.0", SemanticVersion{0, 6, 0}},
      {"10.20.30", SemanticVersion{10, 20, 30}},
      {"0.6", std::nullopt},
      {"0.6.0.1", std::nullopt},
      {"0.06.0", std::nullopt},
      {"0.6.0-beta", std::nullopt},
      {"0.6.0+build", std::nullopt},
      {"v0.6.0", std::nullopt},
      {"0..0", std::nullopt},
      {"-1.0.0", std::nullopt},
      {"", std::nullopt},
      {"99999999999.0.0", std::nullopt},
  };
  for (const Case& row : cases) EXPECT_EQ(parse_semantic_version(row.text), row.expected) << row.text;
}

}  // namespace
}  // namespace zantel_lib::app
