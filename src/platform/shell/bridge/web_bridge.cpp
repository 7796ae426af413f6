/*
 * Reads the bridge's settings from the environment, opens its loopback listener, and starts and
 * ends the HTTP server on a runtime of its own. Control goes from BridgeListener::open() to
 * serve(), which needs no app, and then to attach(), which joins the app's events and calls to the
 * handler; start() does all of it in one go. The running pieces sit in bridge::Parts, which stop()
 * takes apart in a fixed order while answers can still go out.
 */
#include "platform/shell/bridge/web_bridge.h"

#include <fmt/format.h>

#include <algorithm>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <charconv>
#include <csignal>
#include <cstdlib>

#include "platform/http/http_server.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/runtime_asio.h"
#include "platform/shell/bridge/bridge_handler.h"
#include "platform/shell/core/log_target.h"
#include "platform/text/ascii.h"

namespace zantel_lib::platform::shell {

namespace {

constexpr auto kStopGrace = std::chrono::milliseconds(2500);
constexpr auto kRuntimeEnd = std::chrono::milliseconds(1000);

constexpr std::size_t kBodyLimit = 64u << 20;  // a backup document of 100k valuations, with room
constexpr std::size_t kMinTokenDigits = 32;    // 128 bits
constexpr std::string_view kTokenRule =
    "ZANTEL_WEB_BRIDGE_TOKEN must hold at least 32 hexadecimal digits (128 bits), and nothing else";

// Hexadecimal digits only: the token travels in a header and in the page's address, and guessing it
// must be out of reach.
bool valid_token(std::string_view token) {
  // This test also turns away an empty token, for which all_of() below would be true.
  if (token.size() < kMinTokenDigits) return false;
  return std::all_of(token.begin(), token.end(), text::is_hex_digit);
}

std::string percent_encode(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '_' || c == '.' || c == '~';
    // The cast matters where char is signed: byte 0xC3 must give "%C3" and not a negative number.
    // "a/b c" becomes "a%2Fb%20c".
    out += unreserved ? std::string(1, c) : fmt::format("%{:02X}", static_cast<unsigned char>(c));
  }
  return out;
}

}  // namespace

Result<std::optional<WebBridgeOptions>> web_bridge_options_from_env() {
  const char* port_text = std::getenv("ZANTEL_WEB_BRIDGE");
  // An empty result without an error means that no bridge was asked for, which callers must tell
  // apart from a failure.
  if (port_text == nullptr || *port_text == '\0') return std::nullopt;
  const std::string_view text(port_text);
  unsigned port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  // from_chars() stops at the first character it cannot use, so "80x" parses as 80 and is caught
  // only by comparing end. "-1" fails with an error, as the target is unsigned, and "70000" parses
  // but is over the limit.
  if (error != std::errc() || end != text.data() + text.size() || port > 65535) {
    return fail(fmt::format("ZANTEL_WEB_BRIDGE must hold a port number from 0 to 65535, not \"{}\"", text));
  }
  const char* token = std::getenv("ZANTEL_WEB_BRIDGE_TOKEN");
  if (token == nullptr || *token == '\0') {
    return fail("the web bridge refuses to start without a token: set ZANTEL_WEB_BRIDGE_TOKEN");
  }
  if (!valid_token(token)) return fail(std::string(kTokenRule));
  return WebBridgeOptions{static_cast<std::uint16_t>(port), token};
}

namespace bridge {

// Members are destroyed in reverse order, so the server and the signals go before the runtime they
// work on. This counts when serve() fails halfway and drops a Parts that stop() has never seen.
struct Parts {
  std::optional<AppHandle> app;
  std::unique_ptr<runtime::Runtime> runtime;
  std::shared_ptr<BridgeHandler> handler;
  std::unique_ptr<http::HttpServer> server;
  std::optional<ListenerId> listener;
  std::optional<boost::asio::signal_set> signals;  // on `runtime`, gone before it
  std::uint16_t port = 0;
  std::once_flag stopped;
};

}  // namespace bridge

WebBridge::WebBridge(std::unique_ptr<bridge::Parts> parts) : parts_(std::move(parts)) {}

WebBridge::~WebBridge() {
  stop();
}

BridgeListener::BridgeListener(WebBridgeOptions options, http::Listener listener)
    : options_(std::move(options)), listener_(std::move(listener)) {}
BridgeListener::BridgeListener(BridgeListener&&) noexcept = default;
BridgeListener& BridgeListener::operator=(BridgeListener&&) noexcept = default;
BridgeListener::~BridgeListener() = default;

Result<BridgeListener> BridgeListener::open(WebBridgeOptions options) {
  // Checked here too, because options can be filled in by a caller without going through the
  // environment.
  if (!valid_token(options.token)) {
    return fail(
        "the web bridge refuses to start without a token of at least 32 hexadecimal digits (128 bits)");
  }
  auto listener = http::Listener::bind_loopback(options.port);
  if (!listener) return std::unexpected(std::move(listener.error()).context("the web bridge cannot listen"));
  return BridgeListener(std::move(options), std::move(*listener));
}

std::string BridgeListener::url() const {
  return fmt::format("http://127.0.0.1:{}/?token={}", listener_.port(), percent_encode(options_.token));
}

Result<std::unique_ptr<WebBridge>> WebBridge::start(AppHandle app, const AssetTable& assets,
                                                    WebBridgeOptions options) {
  auto listener = BridgeListener::open(std::move(options));
  if (!listener) return fwd(listener);
  return start(std::move(app), assets, std::move(*listener));
}

Result<std::unique_ptr<WebBridge>> WebBridge::start(AppHandle app, const AssetTable& assets,
                                                    BridgeListener listener) {
  auto bridge = serve(assets, std::move(listener));
  if (bridge) (*bridge)->attach(std::move(app));
  return bridge;
}

Result<std::unique_ptr<WebBridge>> WebBridge::serve(const AssetTable& assets, BridgeListener listener) {
  auto runtime = runtime::Runtime::create("bridge", 1);
  if (!runtime) return fwd(runtime);
  auto parts = std::make_unique<bridge::Parts>();
  parts->runtime = std::move(*runtime);
  // The port actually bound, which differs from the requested one when that was 0; the handler's
  // access check needs the real number.
  parts->port = listener.listener_.port();
  parts->handler = std::make_shared<BridgeHandler>(assets, std::move(listener.options_.token), parts->port);
  http::ServerOptions server_options;
  server_options.name = "web bridge";
  server_options.log_target = std::string(kLogTarget);
  server_options.body_limit = kBodyLimit;
  server_options.stop_grace = kStopGrace;
  server_options.head_timeout = listener.options_.head_time;
  // The handler is complete by now, as requests may reach it as soon as the server starts.
  auto server = http::HttpServer::start(*parts->runtime, std::move(server_options), parts->handler,
                                        std::move(listener.listener_));
  if (!server) return std::unexpected(std::move(server.error()).context("the web bridge cannot listen"));
  parts->server = std::move(*server);
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<WebBridge>(new WebBridge(std::move(parts)));
}

void WebBridge::attach(AppHandle app) {
  auto& parts = *parts_;
  // Registered before the held calls are delivered, so events they cause already reach the open
  // streams. The closure shares the handler rather than pointing at this bridge.
  parts.listener = app.listen([handler = parts.handler](std::string_view event, std::string_view payload) {
    handler->broadcast(event, payload);
  });
  parts.handler->attach(app);
  // Kept because stop() needs the app again to unlisten.
  parts.app = std::move(app);
  // Here rather than in serve(): by now the program's log is set up.
  log::info(kLogTarget, "web bridge listening on 127.0.0.1:{}", parts.port);
}

void WebBridge::catch_stop_signals(std::function<void()> stop) {
  // The callback runs on the bridge's own runtime, so it must not call WebBridge::stop() itself,
  // which ends that very runtime; it should hand the request to another thread.
  auto& signals = parts_->signals.emplace(runtime::io_context(*parts_->runtime), SIGINT, SIGTERM);
  // Waits once, so a second signal does not call the function again. A cancelled wait arrives with
  // an error set and calls nothing.
  signals.async_wait([stop = std::move(stop)](const boost::system::error_code& error, int) {
    if (!error) stop();
  });
}

std::uint16_t WebBridge::port() const {
  return parts_->port;
}

void WebBridge::stop() {
  // A second caller that comes while the first is still stopping waits here until it is done.
  std::call_once(parts_->stopped, [parts = parts_.get()] {
    // listener is set only in attach(), which also fills app, so this test guards the access to
    // app as well.
    if (parts->listener) parts->app->unlisten(*parts->listener);
    // Done while the server still runs, so the answers of the dropped calls have a connection to
    // go out on.
    parts->handler->stop_holding();
    parts->server.reset();  // closes the listener and streams, lets answers in flight go out
    // A signal still awaited would keep the runtime's thread from ending.
    if (parts->signals)
      boost::asio::post(parts->signals->get_executor(), [parts] { parts->signals->cancel(); });
    parts->runtime->shutdown(kRuntimeEnd);
    // Only after the shutdown, as the cancel posted above works on this object from the runtime's
    // thread.
    parts->signals.reset();
  });
}

}  // namespace zantel_lib::platform::shell
