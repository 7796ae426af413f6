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

TEST(ContextTest, IdentityPackageAndWindowCarryTheirFixedValues) {
  const AppContext context = generate_context(kNoAssets);
  EXPECT_EQ(context.product_name, "zantel");
  EXPECT_EQ(context.version, "0.6.0");
  EXPECT_EQ(context.identifier, "app.zantel");
  EXPECT_EQ(context.assets, &kNoAssets);

  // The version the update check and the shell's version operation report is the build's.
  EXPECT_EQ(context.version, service::update_service::current_version());
  EXPECT_EQ(context.package.name, "zantel");
  EXPECT_EQ(context.package.version, (SemanticVersion{0, 6, 0}));
  EXPECT_EQ(context.package.description, "zantel - A Local-First Personal Wealth Management Application");
  EXPECT_EQ(context.package.package_name, "zantel");
  EXPECT_EQ(context.build.dev_url, "http://localhost:1420/");
  EXPECT_EQ(context.build.frontend_dist, "../dist");

  const platform::shell::WindowConfig& window = context.window;
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.page, "index.html");
  EXPECT_EQ(window.title, "zantel");
  EXPECT_EQ(std::pair(window.width, window.height), std::pair(1400, 860));
  EXPECT_EQ(std::pair(window.min_width, window.min_height), std::pair(900, 640));

  struct Flag {
    const char* name;
    bool value;
    bool expected;
  };
  const Flag flags[] = {
      {"create_at_start", window.create_at_start, true},
      {"centered", window.centered, false},
      {"resizable", window.resizable, true},
      {"maximizable", window.maximizable, true},
      {"minimizable", window.minimizable, true},
      {"closable", window.closable, true},
      {"maximized", window.maximized, false},
      {"fullscreen", window.fullscreen, false},
      {"visible", window.visible, true},
      {"focused", window.focused, true},
      {"focusable", window.focusable, true},
      {"decorations (removed by setup)", window.decorations, true},
      {"shadow", window.shadow, true},
      {"transparent", window.transparent, false},
      {"always_on_top", window.always_on_top, false},
      {"always_on_bottom", window.always_on_bottom, false},
      {"skip_taskbar", window.skip_taskbar, false},
      {"visible_on_all_workspaces", window.visible_on_all_workspaces, false},
      {"content_protected", window.content_protected, false},
      {"drag_drop", window.drag_drop, true},
      {"zoom_hotkeys", window.zoom_hotkeys, false},
      {"private_browsing", window.private_browsing, false},
  };
  for (const Flag& flag : flags) EXPECT_EQ(flag.value, flag.expected) << flag.name;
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
