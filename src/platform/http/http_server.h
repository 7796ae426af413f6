// A small HTTP/1.1 server for the program's loopback services (the web bridge, the MCP endpoint), run
// on the I/O of a given runtime. It serves only connections of its own user, judges each request from its
// head before it reads a body byte, caps bodies, headers, connections and times with standard answers, backs
// off when accept fails, gives up connections while the process is short of descriptors, keeps
// connections alive and carries event streams. start() and begin_stop() from any
// thread; a Handler is called on the runtime's workers, and an Exchange may be answered from any thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/error/error.h"
#include "platform/http/listener.h"
#include "platform/http/peer_owner.h"

namespace zantel_lib::platform::runtime {
class Runtime;
}

namespace zantel_lib::platform::http {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct IncomingRequest {
  std::string method;  // as sent: "GET", "POST", ...
  std::string target;  // path and query as sent
  HeaderList headers;
  std::string body;  // empty while the head is judged

  std::string_view path() const;
  std::string_view query() const;
  // The first header of that name (compared without case), or nothing.
  std::optional<std::string_view> header(std::string_view name) const;
};

struct Reply {
  unsigned status = 200;
  std::string content_type;
  std::string body;
  HeaderList headers;  // further headers, written as given
};

// The text body of a standard refusal: "<status> <reason>".
Reply plain_response(unsigned status, std::string text);

// An open event stream. send() and close() from any thread; after the stream closed they do nothing.
class EventStream {
 public:
  virtual ~EventStream() = default;
  // Queues one frame of the stream; false when the stream is closed (or its reader fell too far behind,
  // which closes it).
  virtual bool send(std::string frame) = 0;
  virtual void close() = 0;
  // Called once, on a worker, when the stream ended for any reason. Set it before the first send.
  virtual void on_closed(std::function<void()> callback) = 0;
};

// One request being answered. Exactly one of respond() or open_stream() takes effect; any thread.
class Exchange {
 public:
  virtual ~Exchange() = default;
  virtual void respond(Reply response) = 0;
  // Answers with `head` (its status and headers, no length) and keeps the connection as an event
  // stream; `head.body` is written as the stream's first bytes.
  virtual std::shared_ptr<EventStream> open_stream(Reply head) = 0;
};

class Handler {
 public:
  virtual ~Handler() = default;
  // Judges a request from its head alone (its body is empty): a response refuses it, and its body is
  // never read.
  virtual std::optional<Reply> check_head(const IncomingRequest& head) = 0;
  // Serves an accepted request with its whole body.
  virtual void handle(IncomingRequest request, std::shared_ptr<Exchange> exchange) = 0;
};

// The uid owning the peer's socket of a connection, from its two ends (the peer's first); nothing
// when it cannot be told.
using PeerOwner = std::function<std::optional<unsigned>(const SocketAddress& peer, const SocketAddress& own)>;

struct ServerOptions {
  std::string name;  // for the log: "web bridge", "MCP server"
  std::string log_target;
  std::uint16_t port = 0;  // on 127.0.0.1; 0: a free port chosen by the system
  std::size_t body_limit = 4u << 20;
  std::size_t header_limit = 16u << 10;  // bytes of the whole head
  std::size_t header_count_limit = 100;
  // Connections other than event streams. At the cap a new one takes the place of the oldest idle
  // kept-alive connection, else of the oldest that has not delivered a whole request let through (silent,
  // sending its head or body, refused); it waits in the backlog only while every one is busy answering.
  std::size_t connection_limit = 64;
  std::size_t stream_limit = 256;                 // open event streams; one more is answered 503
  std::chrono::milliseconds head_timeout{5'000};  // a request's head, from its first byte or the accept
  // Each part of a request's body (from the end of its head) and each part of an answer written.
  std::chrono::milliseconds request_timeout{30'000};
  // Bytes a second a body must average from the end of its head, once head_timeout has passed; 0: any.
  std::size_t body_min_rate = 8u << 10;
  std::chrono::milliseconds idle_timeout{60'000};             // a kept-alive connection waiting for a request
  std::optional<std::chrono::milliseconds> stream_keepalive;  // a comment on every open stream
  std::chrono::milliseconds stop_grace{2'500};                // answers in flight at stop
  // Only connections of the user running this program (and of root) are served; the others are closed
  // before a byte of them is read. The first refusal of a burst is logged, the rest once per interval.
  PeerOwner peer_owner = socket_owner;
  std::chrono::milliseconds refusal_log_interval{10'000};
};

class HttpServer {
 public:
  // Binds 127.0.0.1:<options.port> on the caller's thread (Listener::bind_loopback: a bind failure is
  // the caller's error), then accepts on `runtime`'s I/O. `runtime` must outlive the server's work:
  // stop the server before it.
  static Result<std::unique_ptr<HttpServer>> start(runtime::Runtime& runtime, ServerOptions options,
                                                   std::shared_ptr<Handler> handler);
  // Accepts on a listener bound before; options.port is not read.
  static Result<std::unique_ptr<HttpServer>> start(runtime::Runtime& runtime, ServerOptions options,
                                                   std::shared_ptr<Handler> handler, Listener listener);
  // Stops at once (begin_stop) and waits for the end of serving, at most stop_grace plus a little.
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  std::uint16_t port() const;
  // Closes the listener at once, ends event streams and idle connections, lets answers in flight go
  // out for up to stop_grace and then closes the rest. Returns at once; idempotent.
  void begin_stop();
  // Waits up to `timeout` for every connection to end after begin_stop(); true when they all did.
  bool wait_stopped(std::chrono::milliseconds timeout);

  struct Core;

 private:
  explicit HttpServer(std::shared_ptr<Core> core);
  std::shared_ptr<Core> core_;
};

// Whether an authority names a loopback host ("localhost", "127.0.0.1", "::1" or "[::1]", ASCII
// case ignored), with or without a port.
bool is_loopback_authority(std::string_view authority);

}  // namespace zantel_lib::platform::http
