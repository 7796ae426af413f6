// The desktop transport: window "main" on GTK with a WebKitGTK web view showing the page from the
// asset table under the fixed origin zantel://app, the page's calls carried by a script-message
// handler and answered (with every event) through window.__zantelWindow. GTK stays inside the .cpp.
// Call on the process's main thread; returns when the window is closed. Built as a module of its own
// (zantel-window.so beside the program), loaded only when a window is shown, so a run without one never
// loads GTK or WebKit; the module's one entry is kDesktopWindowEntry.
#pragma once

#include <filesystem>

#include "platform/error/error.h"
#include "platform/shell/core/app.h"
#include "platform/shell/core/asset_table.h"
#include "platform/shell/core/window_config.h"

namespace zantel_lib::platform::shell {

// Builds the window from `window` (size, limits, title, the native flags). The web view keeps the page's
// local storage and its caches in `web_storage`; empty keeps nothing.
Result<void> run_desktop_window(AppConfig config, const WindowConfig& window, const AssetTable& assets,
                                const std::filesystem::path& web_storage);

// The module's file name and its entry, `extern "C" void zantel_run_desktop_window(DesktopWindowRun*)`:
// run_desktop_window over the run's arguments, its outcome left in the run.
inline constexpr const char* kDesktopWindowModule = "zantel-window.so";
inline constexpr const char* kDesktopWindowEntry = "zantel_run_desktop_window";
struct DesktopWindowRun {
  AppConfig config;
  const WindowConfig* window = nullptr;
  const AssetTable* assets = nullptr;
  std::filesystem::path web_storage;
  Result<void> outcome;
};

}  // namespace zantel_lib::platform::shell
