#include "platform/http/server_connection.h"

#include <fmt/format.h>
#include <sys/socket.h>

#include <array>

#include "platform/http/answer_head.h"
#include "platform/log/log.h"
#include "platform/runtime/panic.h"
#include "platform/text/ascii.h"

namespace zantel_lib::platform::http {

namespace {

constexpr std::size_t kMaxQueuedFrames = 1024;  // a reader this far behind is dropped
constexpr std::string_view kKeepAliveFrame = ": keep-alive\n\n";
constexpr auto kLingerTime = std::chrono::seconds(1);
// An answer this small is copied whole for the direct write; a larger one goes through the strand.
constexpr std::size_t kDirectAnswerLimit = 64 * 1024;
constexpr std::size_t kReadSize = 4096;

class ConnectionExchange final : public Exchange {
 public:
  ConnectionExchange(const std::shared_ptr<Connection>& connection, std::shared_ptr<Gate> gate)
      : connection_(connection), strand_(connection->strand()), gate_(std::move(gate)) {}

  void respond(Reply response) override {
    if (used_.exchange(true)) return;
    if (gate_->written_directly(strand_, connection_, response)) return;
    gate_->post(strand_, [weak = connection_, response = std::move(response)]() mutable {
      if (auto connection = weak.lock()) connection->respond(std::move(response));
    });
  }

  std::shared_ptr<EventStream> open_stream(Reply head) override;

 private:
  std::weak_ptr<Connection> connection_;
  Strand strand_;
  std::shared_ptr<Gate> gate_;
  std::atomic<bool> used_{false};
};

class ConnectionStream final : public EventStream {
 public:
  ConnectionStream(std::weak_ptr<Connection> connection, Strand strand, std::shared_ptr<Gate> gate,
                   std::shared_ptr<StreamState> state)
      : connection_(std::move(connection)),
        strand_(std::move(strand)),
        gate_(std::move(gate)),
        state_(std::move(state)) {}

  bool send(std::string frame) override {
    {
      std::lock_guard lock(state_->mutex);
      if (state_->closed) return false;
    }
    gate_->post(strand_, [weak = connection_, frame = std::move(frame)]() mutable {
      if (auto connection = weak.lock()) connection->queue_frame(std::move(frame));
    });
    return true;
  }

  void close() override {
    gate_->post(strand_, [weak = connection_] {
      if (auto connection = weak.lock()) connection->close();
    });
  }

  void on_closed(std::function<void()> callback) override {
    std::unique_lock lock(state_->mutex);
    if (!state_->closed) {
      state_->on_closed = std::move(callback);
      return;
    }
    lock.unlock();
    callback();
  }

 private:
  std::weak_ptr<Connection> connection_;
  Strand strand_;
  std::shared_ptr<Gate> gate_;
  std::shared_ptr<StreamState> state_;
};

std::shared_ptr<EventStream> ConnectionExchange::open_stream(Reply head) {
  auto state = std::make_shared<StreamState>();
  auto stream = std::make_shared<ConnectionStream>(connection_, strand_, gate_, state);
  if (used_.exchange(true)) {
    state->finish();
    return stream;
  }
  gate_->post(strand_, [weak = connection_, head = std::move(head), state]() mutable {
    if (auto connection = weak.lock()) {
      connection->begin_stream(std::move(head), std::move(state));
    } else {
      state->finish();
    }
  });
  return stream;
}

}  // namespace

bool Gate::written_directly(const Strand& strand, const std::weak_ptr<Connection>& connection,
                            Reply& response) {
  if (strand.running_in_this_thread()) return false;
  std::lock_guard lock(mutex_);
  if (!open_) return false;
  const auto held = connection.lock();
  const DirectWrite written = held ? held->write_directly(response) : DirectWrite::declined;
  if (written == DirectWrite::declined) return false;
  if (written == DirectWrite::finished) return true;
  asio::post(strand, [connection] {
    if (auto finished = connection.lock()) finished->written_directly();
  });
  return true;
}

void StreamState::finish() {
  std::function<void()> callback;
  {
    std::lock_guard lock(mutex);
    if (closed) return;
    closed = true;
    callback = std::move(on_closed);
  }
  if (callback) callback();
}

Connection::Connection(tcp::socket socket, Strand strand, std::shared_ptr<HttpServer::Core> core)
    : strand_(std::move(strand)),
      stream_(std::move(socket)),
      core_(std::move(core)),
      ping_(strand_),
      idle_timer_(strand_) {}

void Connection::start() {
  asio::dispatch(strand_, [self = shared_from_this()] { self->read_head(); });
}

// A kept-alive connection may wait the idle time for its next request; once its first byte came its
// head has the head time.
void Connection::wait_request() {
  phase_ = Phase::waiting;
  // The next request began to come with the last read: it is read at once, as a head in progress.
  if (buffer_.size() > 0) {
    read_next_head();
    return;
  }
  if (!core_->stand(this, Standing::idle)) {
    close();
    return;
  }
  if (peer_ended_) {
    close();
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  idle_since_ = now;
  if ((direct_state_.load(std::memory_order_acquire) & kReadArmed) == 0) read_ahead();
  arm_idle_check(now + core_->options.idle_timeout);
}

// The read for the next request, armed as soon as a request was read whole, so that its arrival is what
// wakes the I/O thread, not the answer given on another one. It takes no time limit of the stream's:
// the idle check ends a connection that waits too long.
void Connection::read_ahead() {
  direct_state_.fetch_or(kReadArmed, std::memory_order_acq_rel);
  stream_.socket().async_read_some(buffer_.prepare(kReadSize),
                                   [self = shared_from_this()](beast::error_code error, std::size_t bytes) {
                                     self->on_read_ahead(error, bytes);
                                   });
}

void Connection::on_read_ahead(beast::error_code error, std::size_t bytes) {
  if (phase_ == Phase::closed) return;
  const bool answered =
      (direct_state_.fetch_and(~(kReadArmed | kDirectDone), std::memory_order_acq_rel) & kDirectDone) != 0;
  if (error) {
    peer_ended_ = true;
  } else {
    buffer_.commit(bytes);
  }
  if (phase_ == Phase::streaming) {  // an event stream's client sends nothing more: as drain()
    if (error) {
      close();
    } else {
      buffer_.consume(buffer_.size());
      drain();
    }
    return;
  }
  if (answered) {
    written_directly();
    return;
  }
  // While the answer is owed or written, what came waits for it (one request at a time, in order).
  if (phase_ != Phase::waiting) return;
  if (error) {
    close();
  } else {
    read_next_head();
  }
}

void Connection::arm_idle_check(std::chrono::steady_clock::time_point due) {
  if (idle_armed_) return;
  idle_armed_ = true;
  idle_timer_.expires_at(due);
  idle_timer_.async_wait([self = shared_from_this()](beast::error_code error) {
    self->idle_armed_ = false;
    if (!error) self->check_idle();
  });
}

// The timer is armed no later than the idle time after the last answer, so it may find the connection
// busy or not yet idle long enough: it is then armed again for when it could be.
void Connection::check_idle() {
  if (phase_ == Phase::closed) return;
  std::optional<std::chrono::steady_clock::time_point> since;
  if (phase_ == Phase::waiting || (direct_state_.load(std::memory_order_acquire) & kDirectDone) != 0)
    since = idle_since_;
  const auto now = std::chrono::steady_clock::now();
  if (since) {
    const auto due = *since + core_->options.idle_timeout;
    if (now >= due) {
      close();
      return;
    }
    arm_idle_check(due);
    return;
  }
  // An answer still owed may go out without the strand; a head, a body, a written answer or a stream
  // has a time of its own, and the next wait arms the check again.
  if (phase_ == Phase::handling) arm_idle_check(now + core_->options.idle_timeout);
}

// Feeds the bytes already read to the parser: true when that gave the whole head (`head_only`) or
// message, or an error, so that no read is needed.
bool Connection::parse_buffered(bool head_only, beast::error_code& error) {
  while (!(head_only ? parser_->is_header_done() : parser_->is_done())) {
    if (buffer_.size() == 0) return false;
    const std::size_t used = parser_->put(buffer_.data(), error);
    buffer_.consume(used);
    if (error == bhttp::error::need_more) {
      error = {};
      return false;
    }
    if (error) return true;
  }
  return true;
}

void Connection::read_next_head() {
  if (!core_->stand(this, Standing::heading)) {
    close();
    return;
  }
  read_head();
}

void Connection::read_head() {
  if (core_->stopping()) {
    close();
    return;
  }
  phase_ = Phase::reading;
  parser_.emplace();
  parser_->header_limit(static_cast<std::uint32_t>(core_->options.header_limit));
  parser_->body_limit(boost::none);  // judged after the head, so a refused request is refused as such
  // A head that came whole with the last read needs no wait, nor its time.
  if (beast::error_code error; parse_buffered(true, error)) {
    on_head(error, false);
    return;
  }
  stream_.expires_after(core_->options.head_timeout);
  bhttp::async_read_header(
      stream_, buffer_, *parser_,
      [self = shared_from_this()](beast::error_code error, std::size_t) { self->on_head(error, true); });
}

void Connection::on_head(beast::error_code error, bool waited) {
  if (phase_ == Phase::closed) return;
  keep_alive_ = false;
  head_request_ = false;
  if (error == bhttp::error::header_limit) {
    refuse(plain_response(431, "Request Header Fields Too Large"));
    return;
  }
  if (error) {
    if (error != bhttp::error::end_of_stream && error != beast::error::timeout &&
        error != asio::error::operation_aborted && error != asio::error::eof) {
      log::debug(core_->options.log_target, "{}: bad request: {}", core_->options.name, error.message());
      refuse(plain_response(400, "Bad Request"));
      return;
    }
    close();
    return;
  }
  // A whole head came; until its request is let through whole, the connection may still give way. A
  // head that was read whole without a wait is marked only as what follows it.
  if (waited && !core_->stand(this, Standing::receiving)) {
    close();
    return;
  }
  const IncomingRequest& request = parser_->request();
  if (request.headers.size() > core_->options.header_count_limit) {
    refuse(plain_response(431, "Request Header Fields Too Large"));
    return;
  }
  if (parser_->hosts() > 1 || parser_->origins() > 1) {
    refuse(plain_response(400, "Bad Request: duplicate Host or Origin header"));
    return;
  }
  head_request_ = parser_->verb() == bhttp::verb::head;
  try {
    if (auto refusal = core_->handler->check_head(request)) {
      refuse(std::move(*refusal));
      return;
    }
  } catch (...) {
    runtime::log_current_exception();
    refuse(plain_response(500, "Internal Server Error"));
    return;
  }
  if (const auto length = parser_->content_length(); length && *length > core_->options.body_limit) {
    refuse(plain_response(
        413, fmt::format("Payload Too Large: request body exceeds {} bytes", core_->options.body_limit)));
    return;
  }
  keep_alive_ = parser_->keep_alive();
  const auto expect = request.header("Expect");
  if (expect && text::equals_ignoring_case(*expect, "100-continue") && !parser_->is_done()) {
    interim_ = "HTTP/1.1 100 Continue\r\n\r\n";
    stream_.expires_after(core_->options.request_timeout);
    asio::async_write(stream_, asio::buffer(interim_),
                      [self = shared_from_this()](beast::error_code write_error, std::size_t) {
                        if (self->phase_ == Phase::closed) return;
                        if (write_error) {
                          self->close();
                          return;
                        }
                        self->read_body();
                      });
    return;
  }
  read_body();
}

void Connection::read_body() {
  if (parser_->is_done()) {
    serve();
    return;
  }
  parser_->body_limit(core_->options.body_limit);
  body_began_ = std::chrono::steady_clock::now();
  body_bytes_ = 0;
  if (beast::error_code error; parse_buffered(false, error)) {
    on_body(error);
    return;
  }
  read_more_body();
}

// Each part of a body that arrives grants the request time again, so a large upload on a busy machine
// completes while a stalled one still ends; and once the head time has passed the body must have kept up
// the minimum rate, so a trickle cannot hold its place for long.
void Connection::read_more_body() {
  const auto& options = core_->options;
  auto deadline = std::chrono::steady_clock::now() + options.request_timeout;
  if (options.body_min_rate > 0) {
    const auto earned = std::chrono::milliseconds(body_bytes_ * 1000 / options.body_min_rate);
    deadline = std::min(deadline, body_began_ + options.head_timeout + earned);
  }
  stream_.expires_at(deadline);
  bhttp::async_read_some(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code error, std::size_t bytes) {
                           self->body_bytes_ += bytes;
                           if (!error && self->phase_ != Phase::closed && !self->parser_->is_done()) {
                             self->read_more_body();
                             return;
                           }
                           self->on_body(error);
                         });
}

void Connection::on_body(beast::error_code error) {
  if (phase_ == Phase::closed) return;
  if (error == bhttp::error::body_limit) {
    keep_alive_ = false;
    refuse(plain_response(
        413, fmt::format("Payload Too Large: request body exceeds {} bytes", core_->options.body_limit)));
    return;
  }
  if (error) {
    close();
    return;
  }
  serve();
}

void Connection::serve() {
  // The whole request came and was let through: from here the connection answers, and gives way to nobody.
  if (!core_->stand(this, Standing::busy)) {
    close();
    return;
  }
  stream_.expires_never();
  phase_ = Phase::handling;
  owed_ = shared_from_this();  // an answer is owed: no write holds the connection meanwhile
  direct_keep_alive_ = keep_alive_;
  direct_state_.fetch_or(kDirectOpen, std::memory_order_acq_rel);
  IncomingRequest request = std::move(parser_->request());
  parser_.reset();
  // Before the call is handed on, so that the I/O thread sleeps until the next request comes.
  if (keep_alive_ && buffer_.size() == 0) {
    read_ahead();
    arm_idle_check(std::chrono::steady_clock::now() + core_->options.idle_timeout);
  }
  auto exchange = std::make_shared<ConnectionExchange>(shared_from_this(), core_->gate);
  try {
    core_->handler->handle(std::move(request), exchange);
  } catch (...) {
    runtime::log_current_exception();
    exchange->respond(plain_response(500, "Internal Server Error"));
  }
}

// A refused request's body is never read, so the connection cannot carry another request.
void Connection::refuse(Reply response) {
  if (!core_->stand(this, Standing::lingering)) {
    close();
    return;
  }
  keep_alive_ = false;
  refused_ = true;
  phase_ = Phase::handling;
  write(std::move(response), false);
}

// Closing with unread bytes would reset the connection and could take the answer with it, so the
// rest is read and dropped, without keeping it, for a short while first.
void Connection::linger() {
  phase_ = Phase::lingering;
  beast::error_code ignored;
  stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  stream_.expires_after(kLingerTime);
  drain();
}

// Reads and drops whatever arrives until the peer closes, an error comes or the time is up.
void Connection::drain() {
  stream_.async_read_some(asio::buffer(discard_),
                          [self = shared_from_this()](beast::error_code error, std::size_t) {
                            if (self->phase_ == Phase::closed) return;
                            if (error) {
                              self->close();
                            } else {
                              self->drain();
                            }
                          });
}

void Connection::respond(Reply response) {
  if (phase_ != Phase::handling) return;
  direct_state_.fetch_and(~kDirectOpen, std::memory_order_acq_rel);
  write(std::move(response), keep_alive_ && !core_->stopping());
}

DirectWrite Connection::write_directly(Reply& response) {
  if (response.body.size() > kDirectAnswerLimit) return DirectWrite::declined;
  // Claimed first, so that the strand leaves the answer to this thread; the text is made and sent
  // without a lock the I/O thread takes as the next request comes.
  if ((direct_state_.fetch_and(~kDirectOpen, std::memory_order_acq_rel) & kDirectOpen) == 0)
    return DirectWrite::declined;
  const bool keep_alive = direct_keep_alive_ && !core_->stopping();
  std::string text = head_of(response, keep_alive, head_request_ ? 0 : response.body.size());
  if (!head_request_) text += response.body;
  ssize_t sent = 0;
  {
    std::lock_guard lock(socket_mutex_);
    if (stream_.socket().is_open())
      sent = ::send(stream_.socket().native_handle(), text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  }
  // Nothing went out: the strand writes it, and meets any error itself.
  if (sent <= 0) return DirectWrite::declined;
  direct_keep_alive_ = keep_alive;
  direct_rest_ = text.substr(static_cast<std::size_t>(sent));
  if (!direct_rest_.empty() || !keep_alive) return DirectWrite::taken;
  idle_since_ = std::chrono::steady_clock::now();
  // Finished only while the read for the next request is armed: its completion then finishes the answer.
  auto state = direct_state_.load(std::memory_order_acquire);
  if ((state & kReadArmed) == 0) return DirectWrite::taken;
  // Idle before the answer is published as done: from then on the strand may be serving the next
  // request, whose standing a later mark would overwrite. The answer has gone out whole by now.
  (void)core_->stand(this, Standing::idle);  // an evicted connection's close is on its way
  do {
    if ((state & kReadArmed) == 0) return DirectWrite::taken;
  } while (!direct_state_.compare_exchange_weak(state, state | kDirectDone, std::memory_order_acq_rel));
  return DirectWrite::finished;
}

void Connection::written_directly() {
  if (phase_ != Phase::handling) return;
  phase_ = Phase::writing;
  owed_.reset();
  const bool keep_alive = direct_keep_alive_;
  if (direct_rest_.empty()) {
    on_written({}, keep_alive);
    return;
  }
  stream_.expires_after(core_->options.request_timeout);
  asio::async_write(stream_, asio::buffer(direct_rest_),
                    [self = shared_from_this(), keep_alive](beast::error_code error, std::size_t) {
                      self->direct_rest_.clear();
                      self->on_written(error, keep_alive);
                    });
}

std::string Connection::head_of(const Reply& response, bool keep_alive, std::size_t room) const {
  return answer_head(response.status, response.content_type, response.headers, keep_alive,
                     response.body.size(), room);
}

void Connection::write(Reply response, bool keep_alive) {
  phase_ = Phase::writing;
  owed_.reset();  // the write holds it from here
  out_head_ = head_of(response, keep_alive);
  out_body_ = head_request_ ? std::string() : std::move(response.body);
  out_written_ = 0;
  write_more(keep_alive);
}

// An answer may take as long as the peer keeps taking it: each part written grants the request time
// again, so a large answer to a slow reader completes while one to a peer that stopped reading ends.
void Connection::write_more(bool keep_alive) {
  stream_.expires_after(core_->options.request_timeout);
  const std::size_t head_done = std::min(out_written_, out_head_.size());
  const std::array<asio::const_buffer, 2> rest{
      asio::buffer(out_head_.data() + head_done, out_head_.size() - head_done),
      asio::buffer(out_body_.data() + (out_written_ - head_done),
                   out_body_.size() - (out_written_ - head_done))};
  stream_.async_write_some(rest,
                           [self = shared_from_this(), keep_alive](beast::error_code error, std::size_t n) {
                             self->out_written_ += n;
                             if (!error && self->phase_ != Phase::closed &&
                                 self->out_written_ < self->out_head_.size() + self->out_body_.size()) {
                               self->write_more(keep_alive);
                               return;
                             }
                             self->on_written(error, keep_alive);
                           });
}

void Connection::on_written(beast::error_code error, bool keep_alive) {
  if (phase_ == Phase::closed) return;
  out_head_.clear();
  out_body_.clear();
  if (!error && refused_) {
    linger();
    return;
  }
  if (error || !keep_alive || core_->stopping()) {
    close();
    return;
  }
  wait_request();
}

void Connection::begin_stream(Reply head, std::shared_ptr<StreamState> state) {
  owed_.reset();
  direct_state_.fetch_and(~kDirectOpen, std::memory_order_acq_rel);
  stream_state_ = std::move(state);
  if (phase_ != Phase::handling) {
    stream_state_->finish();
    return;
  }
  switch (core_->open_stream_slot(this)) {
    case Standing::streaming:
      break;
    case Standing::busy:  // the streams are at their limit: say so now rather than hold a connection
      stream_state_->finish();
      write(plain_response(503, "Service Unavailable: too many event streams"), false);
      return;
    default:
      close();
      return;
  }
  phase_ = Phase::streaming;
  stream_.expires_never();
  // No length: the stream lasts until either side closes the connection.
  std::string text =
      answer_head(head.status, head.content_type, head.headers, false, std::nullopt, head.body.size());
  text += head.body;
  stream_queue_.push_back(std::move(text));
  write_stream_front();
  // The client sends nothing more on an event stream: a completed read means it went away. A read armed
  // for a next request serves as such.
  const bool armed = (direct_state_.load(std::memory_order_acquire) & kReadArmed) != 0;
  if (peer_ended_) {
    close();
    return;
  }
  if (!armed) {
    buffer_.consume(buffer_.size());
    drain();
  }
  ping_stream();
}

void Connection::queue_frame(std::string frame) {
  if (phase_ != Phase::streaming) return;
  if (stream_queue_.size() >= kMaxQueuedFrames) {
    log::warn(core_->options.log_target, "{}: an event reader fell behind; its stream is closed",
              core_->options.name);
    close();
    return;
  }
  stream_queue_.push_back(std::move(frame));
  if (stream_queue_.size() == 1) write_stream_front();
}

void Connection::write_stream_front() {
  asio::async_write(stream_, asio::buffer(stream_queue_.front()),
                    [self = shared_from_this()](beast::error_code error, std::size_t) {
                      if (self->phase_ == Phase::closed) return;
                      if (error) {
                        self->close();
                        return;
                      }
                      self->stream_queue_.pop_front();
                      if (!self->stream_queue_.empty()) self->write_stream_front();
                    });
}

void Connection::ping_stream() {
  if (!core_->options.stream_keepalive) return;
  ping_.expires_after(*core_->options.stream_keepalive);
  ping_.async_wait([self = shared_from_this()](beast::error_code error) {
    if (error || self->phase_ != Phase::streaming) return;
    self->queue_frame(std::string(kKeepAliveFrame));
    self->ping_stream();
  });
}

void Connection::stop_when_idle() {
  const bool answered = (direct_state_.load(std::memory_order_acquire) & kDirectDone) != 0;
  if (!answered && (phase_ == Phase::handling || phase_ == Phase::writing || phase_ == Phase::lingering))
    return;
  close();
}

void Connection::close() {
  if (phase_ == Phase::closed) return;
  phase_ = Phase::closed;
  auto self = shared_from_this();
  beast::error_code ignored;
  ping_.cancel();
  idle_timer_.cancel();
  direct_state_.fetch_and(~kDirectOpen, std::memory_order_acq_rel);
  {
    std::lock_guard lock(socket_mutex_);
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.socket().close(ignored);
  }
  if (stream_state_) stream_state_->finish();
  owed_.reset();
  core_->forget(this);
}

}  // namespace zantel_lib::platform::http
