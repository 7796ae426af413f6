// The desktop transport: window "main" on GTK with a WebKitGTK web view showing the page from the
// asset table under the fixed origin zantel://app, the page's calls carried by a script-message
// handler and answered (with every event) through window.__zantelWindow. GTK stays inside the .cpp.
// Call on the process's main thread; returns when the window is closed.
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

}  // namespace zantel_lib::platform::shell
