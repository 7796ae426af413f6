// Runs the application to its end on the calling thread (the process's main thread): with the web
// bridge when ZANTEL_WEB_BRIDGE holds a port, else in the desktop window.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/error/error.h"
#include "platform/shell/core/app.h"
#include "platform/shell/core/asset_table.h"
#include "platform/shell/core/window_config.h"

namespace zantel_lib::platform::shell {

// The transport the environment asks for, opened before the rest of start-up. Under the web bridge
// its listener is bound, SIGINT and SIGTERM are caught from then on (whoever read the address may stop
// the program at once), its address is printed to standard output (never to the log), and the bridge
// serves the page's files from `assets` at once, while the rest starts; the page's calls wait until
// run() has built the application. The window opens nothing yet.
class Transport {
 public:
  Transport();
  Transport(Transport&&) noexcept;
  Transport& operator=(Transport&&) noexcept;
  ~Transport();

  struct Bridge;

 private:
  friend Result<Transport> open_transport(const AssetTable& assets);
  friend Result<void> run(AppConfig config, const WindowConfig& window, const AssetTable& assets,
                          const std::filesystem::path& web_storage, Transport transport);
  std::unique_ptr<Bridge> bridge_;  // nothing in the window
};

// An error when ZANTEL_WEB_BRIDGE or its token is refused, or the bridge cannot listen. `assets` must
// outlive the transport.
Result<Transport> open_transport(const AssetTable& assets);

// `assets`: the page the window loads (the bridge serves those given to open_transport).
// `web_storage`: the folder for the window's web view storage (see run_desktop_window). Without a
// window, the calling thread runs setup and then the synchronous commands (calls that come sooner
// wait for setup); SIGINT or SIGTERM stops the bridge gracefully (calls still queued are dropped, and
// answer so) and the run returns; a failed setup returns at once with its error.
Result<void> run(AppConfig config, const WindowConfig& window, const AssetTable& assets,
                 const std::filesystem::path& web_storage, Transport transport);

}  // namespace zantel_lib::platform::shell
