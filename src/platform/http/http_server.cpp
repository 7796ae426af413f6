#include "platform/http/http_server.h"

#include <fmt/format.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>

#include "platform/http/server_connection.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime_asio.h"
#include "platform/text/ascii.h"

namespace zantel_lib::platform::http {

namespace {

constexpr auto kLongestBackoff = std::chrono::milliseconds(1000);
constexpr auto kFirstBackoff = std::chrono::milliseconds(50);
constexpr auto kStopMargin = std::chrono::milliseconds(500);

// The connections of every server of the process, each holding a descriptor.
std::atomic<std::size_t> held_connections{0};

// How many descriptors connections may take: the part of the limit above a reserve for the rest of the
// program (its database, log, threads and runtimes), which connections never take; and, since what the
// rest frees is taken again by the lowest number, at most half of what lies below the reserve.
DescriptorBudget descriptor_budget() {
  constexpr rlim_t kLeastReserve = 16;
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur > static_cast<rlim_t>(std::numeric_limits<int>::max()))
    return {std::numeric_limits<int>::max(), std::numeric_limits<std::size_t>::max()};
  const rlim_t reserve = std::max(kLeastReserve, limit.rlim_cur / 8);
  const rlim_t below = limit.rlim_cur > reserve ? limit.rlim_cur - reserve : 0;
  return {static_cast<int>(below), static_cast<std::size_t>(below / 2)};
}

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
      stop_timer(strand),
      refusal_timer(strand),
      descriptors(descriptor_budget()) {}

bool HttpServer::Core::stopping() const {
  std::lock_guard lock(mutex);
  return stop_requested;
}

void HttpServer::Core::accept() {
  {
    std::lock_guard lock(mutex);
    if (stop_requested) return;
    // Only when no connection could give way does the next one wait in the backlog.
    if (counted() >= options.connection_limit && !any_gives_way()) {
      accept_paused = true;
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
  // The system hands out the lowest free number, so a socket this high means descriptors are short: it
  // comes in only where another connection gives way, and the rest of the program keeps what it needs.
  const bool short_of_descriptors =
      socket.native_handle() >= descriptors.ceiling || held_connections.load() >= descriptors.connections;
  const auto now = std::chrono::steady_clock::now();
  if (short_of_descriptors && (!shed_logged_at || now - *shed_logged_at >= options.refusal_log_interval)) {
    log::warn(options.log_target,
              "{}: few file descriptors are left; a new connection takes an old one's place", options.name);
    shed_logged_at = now;
  }
  beast::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);  // answers are written whole; waiting only adds latency
  const bool socket_has_bytes = socket.available(ignored) > 0;
  auto connection =
      std::make_shared<Connection>(std::move(socket), std::move(connection_strand), shared_from_this());
  const Standing standing = socket_has_bytes ? Standing::heading : Standing::silent;
  std::shared_ptr<Connection> evicted;
  {
    std::lock_guard lock(mutex);
    if (counted() >= options.connection_limit || short_of_descriptors) evicted = evict_one();
    if (!short_of_descriptors || evicted) {
      connections.emplace(connection.get(), Entry{connection, standing, ++clock});
      ++held_connections;
    }
  }
  if (evicted) asio::post(evicted->strand(), [evicted] { evicted->close(); });
  if (short_of_descriptors && !evicted) {
    accept();  // dropping the connection closes it unread
    return;
  }
  connection->start();
  accept();
}

// Another local user could otherwise call every command or tool: the peer's socket must be ours (or
// root's). A refused socket is closed unread.
bool HttpServer::Core::admitted(tcp::socket& socket) {
  beast::error_code error;
  const auto peer = socket.remote_endpoint(error);
  const auto own = error ? tcp::endpoint{} : socket.local_endpoint(error);
  const auto owner = error ? std::nullopt : options.peer_owner(socket_address(peer), socket_address(own));
  if (owner && (*owner == ::geteuid() || *owner == 0)) return true;
  // Recorded before the close, so the peer never sees the end of a refusal the log does not hold yet.
  note_refusal(owner ? fmt::format("{}: refused a connection of uid {}: only uid {} may connect",
                                   options.name, *owner, ::geteuid())
                     : fmt::format("{}: refused a connection whose owner cannot be told", options.name));
  socket.close(error);
  return false;
}

// A flood of refused connections must not push the rest of the log out of its files.
void HttpServer::Core::note_refusal(const std::string& record) {
  if (refusals_counted) {
    ++refusals_unlogged;
    return;
  }
  log::warn(options.log_target, "{}", record);
  refusals_counted = true;
  refusal_timer.expires_after(options.refusal_log_interval);
  refusal_timer.async_wait([self = shared_from_this()](beast::error_code) { self->log_refusals(); });
}

// At the end of an interval (or at stop): the refusals counted in it, if any; none ends the burst.
void HttpServer::Core::log_refusals() {
  if (refusals_unlogged == 0) {
    refusals_counted = false;
    return;
  }
  log::warn(options.log_target, "{}: refused {} more connections of other users", options.name,
            refusals_unlogged);
  refusals_unlogged = 0;
  if (!acceptor.is_open()) return;
  refusal_timer.expires_after(options.refusal_log_interval);
  refusal_timer.async_wait([self = shared_from_this()](beast::error_code) { self->log_refusals(); });
}

std::size_t HttpServer::Core::counted() const {
  return connections.size() - streams - evicting;
}

template <class Matches>
std::map<Connection*, HttpServer::Core::Entry>::iterator HttpServer::Core::oldest(Matches matches) {
  auto found = connections.end();
  for (auto it = connections.begin(); it != connections.end(); ++it) {
    if (matches(it->second.standing) &&
        (found == connections.end() || it->second.since < found->second.since))
      found = it;
  }
  return found;
}

bool HttpServer::Core::any_gives_way() const {
  return std::any_of(connections.begin(), connections.end(),
                     [](const auto& entry) { return gives_way(entry.second.standing); });
}

// The cap bounds memory, not who is served: the oldest idle connection makes room, else the oldest one
// that has not delivered a request let through, so a crowd that sends slowly or not at all cannot hold
// every place.
std::shared_ptr<Connection> HttpServer::Core::evict_one() {
  auto victim = oldest([](Standing standing) { return standing == Standing::idle; });
  if (victim == connections.end()) victim = oldest(gives_way);
  if (victim == connections.end()) return nullptr;
  victim->second.standing = Standing::evicted;
  ++evicting;
  return victim->second.connection.lock();
}

bool HttpServer::Core::resume_after(Standing standing) {
  if (!accept_paused || stop_requested || (!gives_way(standing) && standing != Standing::streaming))
    return false;
  accept_paused = false;
  return true;
}

bool HttpServer::Core::stand(Connection* connection, Standing standing) {
  bool resume = false;
  {
    std::lock_guard lock(mutex);
    const auto entry = connections.find(connection);
    if (entry == connections.end() || entry->second.standing == Standing::evicted) return false;
    entry->second.standing = standing;
    entry->second.since = ++clock;
    resume = resume_after(standing);
  }
  if (resume) asio::post(strand, [self = shared_from_this()] { self->accept(); });
  return true;
}

Standing HttpServer::Core::open_stream_slot(Connection* connection) {
  bool resume = false;
  {
    std::lock_guard lock(mutex);
    const auto entry = connections.find(connection);
    if (entry == connections.end() || entry->second.standing == Standing::evicted) return Standing::evicted;
    if (streams >= options.stream_limit) return Standing::busy;
    entry->second.standing = Standing::streaming;
    ++streams;
    resume = resume_after(Standing::streaming);
  }
  if (resume) asio::post(strand, [self = shared_from_this()] { self->accept(); });
  return Standing::streaming;
}

void HttpServer::Core::forget(Connection* connection) {
  bool resume = false;
  bool last = false;
  {
    std::lock_guard lock(mutex);
    if (const auto entry = connections.find(connection); entry != connections.end()) {
      if (entry->second.standing == Standing::streaming) --streams;
      if (entry->second.standing == Standing::evicted) --evicting;
      connections.erase(entry);
      --held_connections;
    }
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
  refusal_timer.cancel();  // what it counted is logged now
  std::vector<std::shared_ptr<Connection>> open;
  {
    std::lock_guard lock(mutex);
    for (const auto& [key, entry] : connections) {
      if (auto connection = entry.connection.lock()) open.push_back(std::move(connection));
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
      for (const auto& [key, entry] : self->connections) {
        if (auto connection = entry.connection.lock()) left.push_back(std::move(connection));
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
  auto listener = Listener::bind_loopback(options.port);
  if (!listener) return fwd(listener);
  return start(runtime, std::move(options), std::move(handler), std::move(*listener));
}

Result<std::unique_ptr<HttpServer>> HttpServer::start(runtime::Runtime& runtime, ServerOptions options,
                                                      std::shared_ptr<Handler> handler, Listener listener) {
  auto core = std::make_shared<Core>(runtime::io_context(runtime), std::move(options), std::move(handler));
  core->port = listener.port();
  beast::error_code error;
  const int socket = listener.release();
  core->acceptor.assign(tcp::v4(), socket, error);
  if (error) {
    ::close(socket);
    return fail("Cannot accept on the listener: " + error.message());
  }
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
