/*
 * Runs one HTTP connection as a chain of asynchronous steps: read_request() leads to on_request(),
 * which checks access and routes, respond() writes, and on_written() reads the next request or
 * closes. A command pauses the chain: nothing more is read until its answer comes back through the
 * server's Mailbox, which carries it onto the I/O thread. The events path leaves the chain for
 * good and turns the connection into a stream fed from a queue. Pending reads and writes hold a
 * shared_ptr to the session, so it outlives them.
 */
#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "platform/log/log.h"
#include "platform/shell/bridge_access.h"
#include "platform/shell/bridge_server.h"
#include "platform/shell/call_args.h"
#include "platform/shell/url_text.h"

namespace zantel_lib::platform::shell::bridge {

namespace {

constexpr std::string_view kTarget = "zantel_lib::platform::shell";
constexpr std::size_t kBodyLimit = 256u << 20;  // a backup document to import can be large
constexpr auto kIdleTimeout = std::chrono::minutes(5);
constexpr std::size_t kMaxQueuedEvents = 1024;  // a reader this far behind is dropped
constexpr std::string_view kJson = "application/json";
constexpr std::string_view kText = "text/plain; charset=utf-8";
constexpr std::string_view kIpcPrefix = "/ipc/";
constexpr std::string_view kEventsPath = "/ipc/events";

std::string json_string(std::string_view text) {
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The returned view points into the request, so it is valid only until read_request() makes a new
// parser. A missing header gives nullopt, an empty one an empty view.
std::optional<std::string_view> header(const http::request<http::string_body>& request,
                                       std::string_view name) {
  const auto it = request.find(name);
  if (it == request.end()) return std::nullopt;
  return std::string_view(it->value().data(), it->value().size());
}

}  // namespace

Session::Session(tcp::socket socket, Server& server) : stream_(std::move(socket)), server_(server) {}

void Session::read_request() {
  // A Beast parser takes a single message, so each request gets a new one. buffer_ is kept,
  // because it may already hold the start of the next request.
  parser_.emplace();
  parser_->body_limit(kBodyLimit);
  stream_.expires_after(kIdleTimeout);
  http::async_read(
      stream_, buffer_, *parser_,
      [self = shared_from_this()](beast::error_code error, std::size_t) { self->on_request(error); });
}

void Session::on_request(beast::error_code error) {
  if (closed_) return;
  if (error) {
    // A client that leaves, a timeout and a cancelled read are ordinary ends and are not logged.
    // No error gets a reply; the connection just closes.
    if (error != http::error::end_of_stream && error != beast::error::timeout &&
        error != asio::error::operation_aborted) {
      log::debug(kTarget, "web bridge: bad request: {}", error.message());
    }
    close();
    return;
  }
  const http::request<http::string_body>& request = parser_->get();
  // Once the server is stopping, this answer is the connection's last.
  keep_alive_ = request.keep_alive() && !server_.stopping();
  head_request_ = request.method() == http::verb::head;
  const std::string_view target(request.target().data(), request.target().size());
  // "/ipc/events?token=ab" splits into "/ipc/events" and "token=ab". Without a question mark
  // substr() gets npos and path is the whole target.
  const std::size_t question = target.find('?');
  const std::string_view path = target.substr(0, question);
  const std::string_view query =
      question == std::string_view::npos ? std::string_view{} : target.substr(question + 1);
  const bool ipc = path == "/ipc" || path.starts_with(kIpcPrefix);
  const bool events = path == kEventsPath;

  RequestHead head{ipc, header(request, "Host").value_or(""), header(request, "Origin"),
                   header(request, "X-Zantel-Token")};
  // Has to outlive the block below, as head.token may view its text.
  std::optional<std::string> query_token;
  if (events && !head.token) {
    query_token = query_param(query, "token");
    if (query_token) head.token = *query_token;
  }
  if (const auto refusal = check_access(head, server_.port(), server_.token())) {
    log::debug(kTarget, "web bridge: {} refused: {}", path, refusal->reason);
    // The request has been read to its end, body included, so a refusal need not close the
    // connection.
    respond(static_cast<http::status>(refusal->status), ipc ? kJson : kText,
            ipc ? json_string(refusal->reason) : refusal->reason);
    return;
  }

  // Has to come before the ipc branch, since ipc is true for the events path too.
  if (events) {
    if (request.method() != http::verb::get) {
      respond(http::status::method_not_allowed, kJson, json_string("use GET for the event stream"));
    } else {
      start_stream();
    }
  } else if (ipc) {
    if (request.method() != http::verb::post) {
      respond(http::status::method_not_allowed, kJson, json_string("use POST to call a command"));
    } else {
      handle_command(path.size() > kIpcPrefix.size() ? percent_decode(path.substr(kIpcPrefix.size())) : "");
    }
  } else if (request.method() == http::verb::get || head_request_) {
    if (auto asset = server_.assets().serve(path)) {
      respond(http::status::ok, asset->mime, std::move(asset->body));
    } else {
      respond(http::status::not_found, kText, "asset not found");
    }
  } else {
    respond(http::status::method_not_allowed, kText, "method not allowed");
  }
}

void Session::handle_command(std::string name) {
  std::string body = std::move(parser_->get().body());
  auto args = read_call_args(name, body);
  if (!args) {
    respond(http::status::bad_request, kJson, json_string(args.error().message()));
    return;
  }
  // Set before the call is delivered, so that stop_when_idle() spares the connection while the
  // answer is owed.
  busy_ = true;
  // The weak pointer lets a slow call outlast its connection: the answer is then dropped. The
  // closure shares the mailbox, so replying after the mailbox was closed does nothing rather than
  // touching a destroyed object.
  ReplyFn reply = [mailbox = server_.mailbox(), weak = weak_from_this()](Answer answer) {
    mailbox->post([weak, answer = std::move(answer)]() mutable {
      if (auto self = weak.lock()) self->answer(std::move(answer));
    });
  };
  server_.app().deliver(Invocation(std::move(name), std::move(*args), std::move(body), std::move(reply)));
}

void Session::answer(Answer answer) {
  if (closed_) return;
  switch (answer.kind) {
    case AnswerKind::resolved:
      // The text is already JSON and goes out as it is, while the messages of the other two kinds
      // are quoted first.
      respond(http::status::ok, kJson, std::move(answer.text));
      break;
    case AnswerKind::rejected:
      respond(http::status::bad_request, kJson, json_string(answer.text));
      break;
    case AnswerKind::not_found:
      respond(http::status::not_found, kJson, json_string(answer.text));
      break;
  }
}

void Session::respond(http::status status, std::string_view type, std::string body) {
  busy_ = true;
  // A member rather than a local, because async_write() refers to the response until on_written()
  // runs. 11 stands for HTTP/1.1.
  response_.emplace(status, 11);
  response_->set(http::field::content_type, type);
  response_->set(http::field::cache_control, "no-store");
  response_->set("Referrer-Policy", "no-referrer");
  response_->set("X-Content-Type-Options", "nosniff");
  response_->keep_alive(keep_alive_);
  // Taken before the body is moved. A HEAD request gets the length a GET would have, but no body.
  response_->content_length(body.size());
  if (!head_request_) response_->body() = std::move(body);
  http::async_write(stream_, *response_,
                    [self = shared_from_this(), keep_alive = keep_alive_](
                        beast::error_code error, std::size_t) { self->on_written(error, keep_alive); });
}

void Session::on_written(beast::error_code error, bool keep_alive) {
  busy_ = false;
  response_.reset();
  // stopping() is asked again, as a stop may have begun after keep_alive_ was worked out.
  if (error || !keep_alive || server_.stopping()) {
    close();
  } else {
    read_request();
  }
}

void Session::start_stream() {
  // busy_ stays false on a stream, so stop_when_idle() closes it at once.
  streaming_ = true;
  // Without this the deadline set in read_request() would cut off a quiet stream after five
  // minutes.
  stream_.expires_never();
  // No length: the stream lasts until either side closes the connection.
  stream_queue_.push_back(
      "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-store\r\n"
      "X-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n: connected\n\n");
  // The response head is the queue's first entry, so events that arrive while it is being written
  // line up behind it.
  write_stream();
  watch_stream_close();
}

void Session::send_event(const std::string& frame) {
  if (closed_ || !streaming_) return;
  // The count includes the frame being written: with 1024 in the queue, the next event closes the
  // stream instead of growing it.
  if (stream_queue_.size() >= kMaxQueuedEvents) {
    log::warn(kTarget, "web bridge: an event reader fell behind; its stream is closed");
    close();
    return;
  }
  stream_queue_.push_back(frame);
  // A size of 1 means the queue was empty and no write is running. Otherwise the running write
  // goes on to this frame when it completes; two writes at once would mix their bytes.
  if (stream_queue_.size() == 1) write_stream();
}

void Session::write_stream() {
  // The buffer only points at the front string, which must stay in place until the write
  // completes. Adding to the back of a deque does not move it.
  asio::async_write(stream_, asio::buffer(stream_queue_.front()),
                    [self = shared_from_this()](beast::error_code error, std::size_t) {
                      if (self->closed_) return;
                      if (error) {
                        self->close();
                        return;
                      }
                      self->stream_queue_.pop_front();
                      if (!self->stream_queue_.empty()) self->write_stream();
                    });
}

// The client sends nothing more on an event stream; a completed read means it went away.
void Session::watch_stream_close() {
  // This read is how a departed client is noticed while there is no event to write. Bytes that do
  // arrive are thrown away and the read starts again.
  stream_.async_read_some(asio::buffer(discard_),
                          [self = shared_from_this()](beast::error_code error, std::size_t) {
                            if (self->closed_) return;
                            if (error) {
                              self->close();
                            } else {
                              self->watch_stream_close();
                            }
                          });
}

void Session::stop_when_idle() {
  // A busy session is left alone; on_written() closes it after the answer, because the server is
  // stopping by then.
  if (!busy_) close();
}

void Session::close() {
  if (closed_) return;
  // Set first, so that operations cancelled by the closing below find it and do nothing more.
  closed_ = true;
  // forget() may release the last other owner, and the session must not be destroyed inside its
  // own member function.
  auto self = shared_from_this();
  beast::error_code ignored;
  // The error_code overloads do not throw when the peer has already disconnected.
  stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
  stream_.socket().close(ignored);
  server_.forget(this);
}

}  // namespace zantel_lib::platform::shell::bridge
