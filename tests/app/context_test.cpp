#include "app/context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/shell/core/grants.h"
#include "service/update_service.h"

namespace zantel_lib::app {
namespace {

const platform::shell::AssetTable kNoAssets{{}};

std::vector<std::string> texts(std::span<const std::string_view> list) {
  return {list.begin(), list.end()};
}

TEST(ContextTest, TheVersionShownIsTheBuildsAndThePackageCarriesItParsed) {
  const AppContext context = generate_context(kNoAssets);
  // The lock screen and Help show what the shell's version operation reports; the update check
  // compares the same text.
  EXPECT_EQ(context.version, service::update_service::current_version());
  EXPECT_EQ(parse_semantic_version(context.version), context.package.version);
  EXPECT_EQ(context.package.name, context.product_name);
  EXPECT_EQ(context.assets, &kNoAssets);
}

TEST(ContextTest, TheOneWindowOpensAsTheUserExpects) {
  const AppContext context = generate_context(kNoAssets);
  const platform::shell::WindowConfig& window = context.window;
  // A 1400 x 860 window that cannot be dragged smaller than 900 x 640, neither centred nor
  // maximised, titled with the product's name.
  EXPECT_EQ(std::pair(window.width, window.height), std::pair(1400, 860));
  EXPECT_EQ(std::pair(window.min_width, window.min_height), std::pair(900, 640));
  EXPECT_LE(window.min_width, window.width);
  EXPECT_LE(window.min_height, window.height);
  EXPECT_FALSE(window.centered || window.maximized || window.fullscreen);
  EXPECT_EQ(window.title, context.product_name);
  // Ctrl with plus, minus or the wheel does not zoom the page; its stored preferences survive a
  // restart; the native frame exists until setup removes it.
  EXPECT_FALSE(window.zoom_hotkeys);
  EXPECT_FALSE(window.private_browsing);
  EXPECT_TRUE(window.decorations);
  // The grants and the setup hook address the window by its label.
  EXPECT_EQ(context.capability.window, window.label);
}

TEST(ContextTest, TheOneCapabilityIsTheShellsGrantTableForWindowMain) {
  const Capability capability = generate_context(kNoAssets).capability;
  EXPECT_EQ(capability.window, "main");
  EXPECT_TRUE(capability.local_pages_only);
  EXPECT_FALSE(capability.program_catalogue);
  EXPECT_EQ(texts(capability.file_allow), (std::vector<std::string>{"$HOME", "$HOME/*"}));
  EXPECT_EQ(texts(capability.opener_allow),
            (std::vector<std::string>{"mailto:*", "tel:*", "http://*", "https://*"}));

  // Every listed operation passes the shell's check for "main" and for no other label.
  ASSERT_FALSE(capability.operations.empty());
  for (const std::string_view operation : capability.operations) {
    EXPECT_TRUE(platform::shell::is_granted("main", operation)) << operation;
    EXPECT_FALSE(platform::shell::is_granted("other", operation)) << operation;
  }
  const auto listed = [&](std::string_view operation) {
    return std::ranges::find(capability.operations, operation) != capability.operations.end();
  };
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

TEST(ContextTest, SemanticVersionsParseOnlyInTheirPlainForm) {
  struct Case {
    const char* text;
    std::optional<SemanticVersion> expected;
  };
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
