// The web bridge: the page and its calls served over HTTP on 127.0.0.1, for browsers, scripted
// checks and machines without a display. GET serves the embedded front end; POST /ipc/<command>
// delivers a call; GET /ipc/events streams the events. Every /ipc request needs the token.
// start() and stop() from any thread except the bridge's own; everything else any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/error/error.h"
#include "platform/http/listener.h"
#include "platform/shell/core/app.h"
#include "platform/shell/core/asset_table.h"

namespace zantel_lib::platform::shell {

namespace bridge {
struct Parts;
}

struct WebBridgeOptions {
  std::uint16_t port = 0;  // 0: a free port chosen by the system
  std::string token;
  // How long a connection may take to send a request's head before it is closed; the program keeps 5 s.
  std::chrono::milliseconds head_time{5'000};
};

// From ZANTEL_WEB_BRIDGE (the port) and ZANTEL_WEB_BRIDGE_TOKEN. Nothing when the port variable is
// unset or empty; an error when the port is no number from 0 to 65535 or the token is missing or
// shorter than 32 hexadecimal digits (128 bits).
Result<std::optional<WebBridgeOptions>> web_bridge_options_from_env();

// The bridge's listener, made before the bridge starts: its address can go out first, and a browser
// that asks meanwhile waits in the backlog until the bridge serves it.
class BridgeListener {
 public:
  // Binds 127.0.0.1:<options.port>. Refuses a token of fewer than 32 hexadecimal digits.
  static Result<BridgeListener> open(WebBridgeOptions options);
  BridgeListener(BridgeListener&&) noexcept;
  BridgeListener& operator=(BridgeListener&&) noexcept;
  ~BridgeListener();

  // "http://127.0.0.1:<port>/?token=<token>": holds the token, so it goes to standard output only.
  std::string url() const;

 private:
  friend class WebBridge;
  BridgeListener(WebBridgeOptions options, http::Listener listener);
  WebBridgeOptions options_;
  http::Listener listener_;
};

class WebBridge {
 public:
  // Serves on the listener at once, on a runtime of its own, until stop(): the page's files from the
  // start, its calls and events once attach() has given it the app. `assets` must outlive it.
  static Result<std::unique_ptr<WebBridge>> serve(const AssetTable& assets, BridgeListener listener);
  // serve(), then attach(app).
  static Result<std::unique_ptr<WebBridge>> start(AppHandle app, const AssetTable& assets,
                                                  BridgeListener listener);
  // Opens its listener first (BridgeListener::open).
  static Result<std::unique_ptr<WebBridge>> start(AppHandle app, const AssetTable& assets,
                                                  WebBridgeOptions options);
  ~WebBridge();
  WebBridge(const WebBridge&) = delete;
  WebBridge& operator=(const WebBridge&) = delete;

  std::uint16_t port() const;
  // The calls that came before go to `app` now, in their order, and later ones at once; its events
  // reach the event streams. Once, before stop().
  void attach(AppHandle app);
  // SIGINT and SIGTERM are caught on the bridge's runtime from now on, and the first of them calls
  // `stop` there. Once, before stop(); a signal blocked until then is taken when it is unblocked.
  void catch_stop_signals(std::function<void()> stop);
  // Stops accepting, ends the event streams, lets answers under way go out (for up to 3 s) and
  // ends the bridge's runtime. Idempotent.
  void stop();

 private:
  explicit WebBridge(std::unique_ptr<bridge::Parts> parts);
  std::unique_ptr<bridge::Parts> parts_;
};

}  // namespace zantel_lib::platform::shell
