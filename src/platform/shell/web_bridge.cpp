#include "platform/shell/web_bridge.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdlib>

#include "platform/log/log.h"
#include "platform/shell/bridge_access.h"
#include "platform/shell/bridge_server.h"
#include "platform/shell/panic_report.h"

namespace zantel_lib::platform::shell {

namespace {

constexpr std::string_view kTarget = "zantel_lib::platform::shell";
// Longest time the sessions get to finish once stopping has begun.
constexpr auto kStopGrace = std::chrono::seconds(3);

// Printable ASCII without blanks: the token travels in a header and in the page's address.
bool valid_token(std::string_view token) {
  if (token.empty()) return false;
  for (const char c : token) {
    // Bytes from 0x80 up are refused whether char is signed (they are negative, so below 0x20) or
    // unsigned (they are above 0x7F).
    if (c <= 0x20 || c >= 0x7F) return false;
  }
  return true;
}

std::string percent_encode(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '_' || c == '.' || c == '~';
    // The cast keeps a byte above 0x7F from being formatted as a negative number. A "+" becomes
    // "%2B".
    out += unreserved ? std::string(1, c) : fmt::format("%{:02X}", static_cast<unsigned char>(c));
  }
  return out;
}

}  // namespace

// An unset or empty port variable gives no options and no error, which means the bridge is not
// wanted. Once a port is given, a missing or malformed token is an error.
Result<std::optional<WebBridgeOptions>> web_bridge_options_from_env() {
  const char* port_text = std::getenv("ZANTEL_WEB_BRIDGE");
  if (port_text == nullptr || *port_text == '\0') return std::nullopt;
  const std::string_view text(port_text);
  unsigned port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  // from_chars stops at the first non-digit, so "80x" reads as 80 with the end short of the text;
  // comparing the ends refuses it.
  if (error != std::errc() || end != text.data() + text.size() || port > 65535) {
    return fail(fmt::format("ZANTEL_WEB_BRIDGE must hold a port number from 0 to 65535, not \"{}\"", text));
  }
  const char* token = std::getenv("ZANTEL_WEB_BRIDGE_TOKEN");
  if (token == nullptr || *token == '\0') {
    return fail("the web bridge refuses to start without a token: set ZANTEL_WEB_BRIDGE_TOKEN");
  }
  if (!valid_token(token)) return fail("ZANTEL_WEB_BRIDGE_TOKEN must be printable ASCII without blanks");
  return WebBridgeOptions{static_cast<std::uint16_t>(port), token};
}

namespace bridge {

Server::Server(AppHandle app, const AssetTable& assets, std::string token)
    : acceptor_(io_),
      stop_deadline_(io_),
      app_(std::move(app)),
      assets_(assets),
      token_(std::move(token)),
      mailbox_(std::make_shared<Mailbox>(io_)) {}

Result<void> Server::listen(std::uint16_t port) {
  const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
  beast::error_code error;
  acceptor_.open(endpoint.protocol(), error);
  // Each step runs only if the ones before it succeeded, so the message reports the first failure.
  if (!error) acceptor_.set_option(asio::socket_base::reuse_address(true), error);
  if (!error) acceptor_.bind(endpoint, error);
  if (!error) acceptor_.listen(asio::socket_base::max_listen_connections, error);
  if (error)
    return fail(fmt::format("the web bridge cannot listen on 127.0.0.1:{}: {}", port, error.message()));
  // For port 0 the system picks a free port, so the real one is read back from the socket.
  port_ = acceptor_.local_endpoint().port();
  return {};
}

void Server::run() {
  listener_ = app_.listen([mailbox = mailbox_, this](std::string_view event, std::string_view payload) {
    // The frame is built before posting because the event and payload are views that may not
    // outlive this callback.
    mailbox->post([this, frame = event_stream_frame(event, payload)] { broadcast(frame); });
  });
  // Queued before the thread starts: without pending work io_.run() would return at once and the
  // thread would end.
  accept();
  thread_ = std::thread([this] {
    for (;;) {
      try {
        io_.run();
        return;
      } catch (...) {
        // An exception from a handler leaves run() without stopping the context, so the loop
        // enters it again and the remaining handlers still run.
        report_panic("web bridge", std::current_exception());
      }
    }
  });
}

void Server::accept() {
  acceptor_.async_accept([this](beast::error_code error, tcp::socket socket) {
    if (error) {
      if (!stopping_) log::warn(kTarget, "web bridge: accept failed: {}", error.message());
      // A closed acceptor ends the chain of accepts; after any other error the next accept is
      // queued.
      if (!acceptor_.is_open()) return;
    } else {
      auto session = std::make_shared<Session>(std::move(socket), *this);
      // Keyed by address, so that a session can be removed through its plain pointer in forget().
      sessions_.emplace(session.get(), session);
      session->start();
    }
    accept();
  });
}

void Server::forget(Session* session) {
  sessions_.erase(session);
  // The last session to leave during a stop ends the loop without waiting for the deadline.
  if (stopping_ && sessions_.empty()) io_.stop();
}

void Server::broadcast(const std::string& frame) {
  // Collected first, since sending may end a session, and forget() would then change the map
  // during the loop.
  std::vector<std::shared_ptr<Session>> streams;
  for (const auto& [key, session] : sessions_) {
    if (session->streaming()) streams.push_back(session);
  }
  for (const auto& session : streams) session->send_event(frame);
}

void Server::begin_stop() {
  // Set before the acceptor closes, so that the cancelled accept is not logged as a failure.
  stopping_ = true;
  beast::error_code ignored;
  acceptor_.close(ignored);
  std::vector<std::shared_ptr<Session>> sessions;
  for (const auto& [key, session] : sessions_) sessions.push_back(session);
  for (const auto& session : sessions) session->stop_when_idle();
  if (sessions_.empty()) {
    io_.stop();
    return;
  }
  stop_deadline_.expires_after(kStopGrace);
  stop_deadline_.async_wait([this](beast::error_code error) {
    // An error means the wait was cancelled, so only a deadline that really passed cuts off the
    // sessions.
    if (!error) io_.stop();
  });
}

void Server::stop() {
  // Repeated calls do nothing, and a concurrent caller waits for the first. It must not run on the
  // server's own thread, which cannot join itself.
  std::call_once(stopped_, [this] {
    if (listener_) app_.unlisten(*listener_);
    if (thread_.joinable()) {
      asio::post(io_, [this] { begin_stop(); });
      thread_.join();
    }
    mailbox_->close();
    // Comes after the join, when no handler can be using the map any more.
    sessions_.clear();
  });
}

}  // namespace bridge

WebBridge::WebBridge(std::unique_ptr<bridge::Server> server) : server_(std::move(server)) {}

WebBridge::~WebBridge() {
  stop();
}

Result<std::unique_ptr<WebBridge>> WebBridge::start(AppHandle app, const AssetTable& assets,
                                                    WebBridgeOptions options) {
  // Checked again because options can be built without web_bridge_options_from_env().
  if (!valid_token(options.token)) {
    return fail("the web bridge refuses to start without a token of printable ASCII characters");
  }
  auto server = std::make_unique<bridge::Server>(std::move(app), assets, std::move(options.token));
  if (auto listening = server->listen(options.port); !listening) return std::unexpected(listening.error());
  server->run();
  log::info(kTarget, "web bridge listening on 127.0.0.1:{}", server->port());
  return std::unique_ptr<WebBridge>(new WebBridge(std::move(server)));
}

std::uint16_t WebBridge::port() const {
  return server_->port();
}

std::string WebBridge::url() const {
  return fmt::format("http://127.0.0.1:{}/?token={}", server_->port(), percent_encode(server_->token()));
}

void WebBridge::stop() {
  server_->stop();
}

}  // namespace zantel_lib::platform::shell
