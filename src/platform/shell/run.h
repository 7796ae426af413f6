// Runs the application to its end on the calling thread (the process's main thread): with the web
// bridge when ZANTEL_WEB_BRIDGE holds a port, else in the desktop window.
#pragma once

#include <filesystem>

#include "platform/error/error.h"
#include "platform/shell/bridge/web_bridge.h"
#include "platform/shell/core/app.h"
#include "platform/shell/core/asset_table.h"
#include "platform/shell/core/window_config.h"

namespace zantel_lib::platform::shell {

// `web_storage`: the folder for the window's web view storage (see run_desktop_window).
Result<void> run(AppConfig config, const WindowConfig& window, const AssetTable& assets,
                 const std::filesystem::path& web_storage);

// Without a window: once the bridge listens its address is printed to standard output (never to the
// log), while a dedicated main thread runs setup and then the synchronous commands (calls that come
// sooner wait for setup). SIGINT or SIGTERM stops the bridge gracefully and the run returns; a failed
// setup returns at once with its error.
Result<void> run_web_bridge(AppConfig config, const WindowConfig& window, const AssetTable& assets,
                            WebBridgeOptions options);

}  // namespace zantel_lib::platform::shell
