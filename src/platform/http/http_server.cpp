#include "platform/http/http_server.h"

#include <fmt/format.h>
#include <unistd.h>

#include <array>

#include "platform/http/server_connection.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime_asio.h"
#include "platform/text/ascii.h"

namespace zantel_lib::platform::http {

namespace {

constexpr auto kLongestBackoff = std::chrono::milliseconds(1000);
constexpr auto kFirstBackoff = std::chrono::milliseconds(50);
constexpr auto kStopMargin = std::chrono::milliseconds(500);

SocketAddress socket_address(const tcp::endpoint& endpoint) {
  const auto ip = endpoint.address();
  if (ip.is_v4()) return ipv4_socket_address(ip.to_v4().to_bytes(), endpoint.port());
  return SocketAddress{ip.to_v6().to_bytes(), endpoint.port()};
}

}  // namespace

std::string_view IncomingRequest::path() const {
  const std::string_view text(target);
  return text.substr(0, text.find('?'));
}

std::string_view IncomingRequest::query() const {
  const std::string_view text(target);
  const std::size_t question = text.find('?');
  return question == std::string_view::npos ? std::string_view{} : text.substr(question + 1);
}

std::optional<std::string_view> IncomingRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (text::equals_ignoring_case(key, name)) return std::string_view(value);
  }
  return std::nullopt;
}

Reply plain_response(unsigned status, std::string text) {
  return Reply{status, "text/plain; charset=utf-8", std::move(text), {}};
}

bool is_loopback_authority(std::string_view authority) {
  std::string_view host = authority;
  if (host.starts_with('[')) {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos) return false;
    const std::string_view rest = host.substr(close + 1);
    if (!rest.empty() && !rest.starts_with(':')) return false;
    host = host.substr(1, close - 1);
    return host == "::1";
  }
  if (host == "::1") return true;
  host = host.substr(0, host.find(':'));
  for (const std::string_view name : std::array<std::string_view, 2>{"localhost", "127.0.0.1"}) {
    if (text::equals_ignoring_case(host, name)) return true;
  }
  return false;
}

HttpServer::Core::Core(asio::io_context& io, ServerOptions options, std::shared_ptr<Handler> handler)
    : io(io),
      options(std::move(options)),
      handler(std::move(handler)),
      strand(asio::make_strand(io)),
      acceptor(strand),
      backoff(strand),
      stop_timer(strand) {}

bool HttpServer::Core::stopping() const {
  std::lock_guard lock(mutex);
  return stop_requested;
}

void HttpServer::Core::accept() {
  {
    std::lock_guard lock(mutex);
    if (stop_requested) return;
    if (connections.size() >= options.connection_limit) {
      accept_paused = true;  // the next connection waits in the backlog
      return;
    }
  }
  Strand connection_strand = asio::make_strand(io);
  acceptor.async_accept(connection_strand, [self = shared_from_this(), connection_strand](
                                               beast::error_code error, tcp::socket socket) {
    self->on_accept(error, std::move(socket), connection_strand);
  });
}

void HttpServer::Core::on_accept(beast::error_code error, tcp::socket socket, Strand connection_strand) {
  if (stopping() || !acceptor.is_open()) return;
  if (error) {
    // Out of descriptors, most often: wait for some to free instead of spinning, and say so once.
    if (!accept_failing) {
      log::warn(options.log_target, "{}: accept failed: {}; retrying with back-off", options.name,
                error.message());
      accept_failing = true;
    }
    backoff.expires_after(backoff_delay);
    backoff_delay = std::min(backoff_delay * 2, kLongestBackoff);
    backoff.async_wait([self = shared_from_this()](beast::error_code wait_error) {
      if (!wait_error) self->accept();
    });
    return;
  }
  if (accept_failing) {
    log::info(options.log_target, "{}: accepting connections again", options.name);
    accept_failing = false;
  }
  backoff_delay = kFirstBackoff;
  if (!admitted(socket)) {
    accept();
    return;
  }
  beast::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);  // answers are written whole; waiting only adds latency
  auto connection =
      std::make_shared<Connection>(std::move(socket), std::move(connection_strand), shared_from_this());
  {
    std::lock_guard lock(mutex);
    connections.emplace(connection.get(), connection);
  }
  connection->start();
  accept();
}

// Another local user could otherwise call every command or tool: the peer's socket must be ours (or
// root's). A refused socket is closed unread.
bool HttpServer::Core::admitted(tcp::socket& socket) const {
  beast::error_code error;
  const auto peer = socket.remote_endpoint(error);
  const auto own = error ? tcp::endpoint{} : socket.local_endpoint(error);
  const auto owner = error ? std::nullopt : options.peer_owner(socket_address(peer), socket_address(own));
  if (owner && (*owner == ::geteuid() || *owner == 0)) return true;
  if (owner) {
    log::warn(options.log_target, "{}: refused a connection of uid {}: only uid {} may connect", options.name,
              *owner, ::geteuid());
  } else {
    log::warn(options.log_target, "{}: refused a connection whose owner cannot be told", options.name);
  }
  socket.close(error);
  return false;
}

void HttpServer::Core::forget(Connection* connection) {
  bool resume = false;
  bool last = false;
  {
    std::lock_guard lock(mutex);
    connections.erase(connection);
    if (accept_paused && !stop_requested) {
      accept_paused = false;
      resume = true;
    }
    last = stop_requested && connections.empty();
    if (last) ended.notify_all();
  }
  if (resume) asio::post(strand, [self = shared_from_this()] { self->accept(); });
  if (last) asio::post(strand, [self = shared_from_this()] { self->stop_timer.cancel(); });
}

void HttpServer::Core::stop_on_strand() {
  beast::error_code ignored;
  acceptor.close(ignored);
  backoff.cancel();
  std::vector<std::shared_ptr<Connection>> open;
  {
    std::lock_guard lock(mutex);
    for (const auto& [key, weak] : connections) {
      if (auto connection = weak.lock()) open.push_back(std::move(connection));
    }
  }
  for (const auto& connection : open) {
    asio::post(connection->strand(), [connection] { connection->stop_when_idle(); });
  }
  if (open.empty()) return;
  stop_timer.expires_after(options.stop_grace);
  stop_timer.async_wait([self = shared_from_this()](beast::error_code error) {
    if (error) return;
    std::vector<std::shared_ptr<Connection>> left;
    {
      std::lock_guard lock(self->mutex);
      for (const auto& [key, weak] : self->connections) {
        if (auto connection = weak.lock()) left.push_back(std::move(connection));
      }
    }
    for (const auto& connection : left) {
      asio::post(connection->strand(), [connection] { connection->close(); });
    }
  });
}

HttpServer::HttpServer(std::shared_ptr<Core> core) : core_(std::move(core)) {}

HttpServer::~HttpServer() {
  begin_stop();
  wait_stopped(core_->options.stop_grace + kStopMargin);
  core_->gate->close();
}

Result<std::unique_ptr<HttpServer>> HttpServer::start(runtime::Runtime& runtime, ServerOptions options,
                                                      std::shared_ptr<Handler> handler) {
  auto core = std::make_shared<Core>(runtime::io_context(runtime), std::move(options), std::move(handler));
  const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), core->options.port);
  beast::error_code error;
  core->acceptor.open(endpoint.protocol(), error);
  // Address reuse lets a start right after a stop bind past TIME_WAIT; port reuse would let a second
  // listener share the port, so it stays off.
  if (!error) core->acceptor.set_option(asio::socket_base::reuse_address(true), error);
  if (!error) core->acceptor.bind(endpoint, error);
  if (!error) core->acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (error) {
    beast::error_code ignored;
    core->acceptor.close(ignored);
    return fail(fmt::format("Failed to bind 127.0.0.1:{}: {}", core->options.port, error.message()));
  }
  core->port = core->acceptor.local_endpoint(error).port();
  asio::dispatch(core->strand, [core] { core->accept(); });
  return std::unique_ptr<HttpServer>(new HttpServer(std::move(core)));
}

std::uint16_t HttpServer::port() const {
  return core_->port;
}

void HttpServer::begin_stop() {
  {
    std::lock_guard lock(core_->mutex);
    if (core_->stop_requested) return;
    core_->stop_requested = true;
  }
  asio::post(core_->strand, [core = core_] { core->stop_on_strand(); });
}

bool HttpServer::wait_stopped(std::chrono::milliseconds timeout) {
  std::unique_lock lock(core_->mutex);
  return core_->ended.wait_for(lock, timeout, [this] { return core_->connections.empty(); });
}

}  // namespace zantel_lib::platform::http
