// Inside of HttpServer (Boost.Beast); included only by the server's sources. The core's accept loop
// runs on its strand, each connection on a strand of its own; answers and stream frames from other
// threads reach a connection through the Gate, which the server closes before its runtime ends.
#pragma once

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "platform/http/http_server.h"
#include "platform/http/request_reader.h"

namespace zantel_lib::platform::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = asio::ip::tcp;
using Strand = asio::strand<asio::io_context::executor_type>;

class Connection;

// How an answer given off the strand went out (Connection::write_directly).
enum class DirectWrite {
  declined,  // not at all: the strand writes it
  taken,     // some or all of it: the strand finishes it now
  // whole, and the connection is kept alive with a read armed for its next request: the strand learns of
  // it when that read completes, so the I/O thread is not woken for it
  finished,
};

// Lets other threads post onto the runtime's I/O only while it is sure to exist.
class Gate {
 public:
  template <class Fn>
  void post(const Strand& strand, Fn&& fn) {
    // On that strand already (an answer given inside the handler): the I/O runs, so it goes straight out.
    if (strand.running_in_this_thread()) {
      std::forward<Fn>(fn)();
      return;
    }
    std::lock_guard lock(mutex_);
    if (open_) asio::post(strand, std::forward<Fn>(fn));
  }
  // Off the strand, while the runtime is sure to exist: whether the connection wrote `response`
  // itself (Connection::write_directly); the strand then finishes the answer.
  bool written_directly(const Strand& strand, const std::weak_ptr<Connection>& connection, Reply& response);
  void close() {
    std::lock_guard lock(mutex_);
    open_ = false;
  }

 private:
  std::mutex mutex_;
  bool open_ = true;
};

// What an EventStream handle and its connection share.
struct StreamState {
  std::mutex mutex;
  bool closed = false;
  std::function<void()> on_closed;
  // Marks the stream closed and runs the callback once.
  void finish();
};

class Connection;

// What connections may take of the process's descriptors: an accepted socket numbered `ceiling` or
// higher, or one more than `connections` held by the servers together, means descriptors are short.
struct DescriptorBudget {
  int ceiling;
  std::size_t connections;
};

// What a connection is doing, as the connection cap sees it. One that has not delivered a whole request
// that was let through (silent since the accept, sending its head or its body, or lingering after a
// refusal) gives way to a new one, as an idle one (kept alive between requests) does, idle first.
enum class Standing { silent, idle, heading, receiving, lingering, busy, streaming, evicted };

// Whether a connection of that standing gives way to a new one at the cap.
constexpr bool gives_way(Standing standing) {
  return standing == Standing::silent || standing == Standing::idle || standing == Standing::heading ||
         standing == Standing::receiving || standing == Standing::lingering;
}

struct HttpServer::Core : std::enable_shared_from_this<HttpServer::Core> {
  Core(asio::io_context& io, ServerOptions options, std::shared_ptr<Handler> handler);

  void accept();
  void on_accept(beast::error_code error, tcp::socket socket, Strand connection_strand);
  void stop_on_strand();
  bool admitted(tcp::socket& socket);
  // Counts one refused connection of another user: the first of a burst is logged at once, the rest in
  // one record per interval.
  void note_refusal(const std::string& record);
  void log_refusals();
  // From the connection's strand. False when the connection was evicted: it must close.
  bool stand(Connection* connection, Standing standing);
  // Whether the connection may become an event stream: `busy` when the streams are at their limit,
  // `evicted` when it must close.
  Standing open_stream_slot(Connection* connection);
  void forget(Connection* connection);
  bool stopping() const;

  struct Entry {
    std::weak_ptr<Connection> connection;
    Standing standing = Standing::silent;
    std::uint64_t since = 0;  // when it took that standing, on `clock`
  };
  // With `mutex` held.
  std::size_t counted() const;
  // The oldest entry for which `matches(standing)` holds, or end().
  template <class Matches>
  std::map<Connection*, Entry>::iterator oldest(Matches matches);
  std::shared_ptr<Connection> evict_one();
  bool resume_after(Standing standing);
  bool any_gives_way() const;

  asio::io_context& io;
  const ServerOptions options;
  const std::shared_ptr<Handler> handler;
  const std::shared_ptr<Gate> gate = std::make_shared<Gate>();
  Strand strand;
  tcp::acceptor acceptor;
  asio::steady_timer backoff;        // on `strand`
  asio::steady_timer stop_timer;     // on `strand`
  asio::steady_timer refusal_timer;  // on `strand`
  std::size_t refusals_unlogged = 0;
  bool refusals_counted = false;  // a burst of refusals is being counted
  std::optional<std::chrono::steady_clock::time_point> shed_logged_at;  // a want of descriptors last logged
  const DescriptorBudget descriptors;
  std::chrono::milliseconds backoff_delay{50};
  bool accept_failing = false;  // this burst of accept failures was logged
  std::uint16_t port = 0;

  mutable std::mutex mutex;  // guards the members below
  std::condition_variable ended;
  std::map<Connection*, Entry> connections;
  std::uint64_t clock = 0;
  std::size_t streams = 0;   // entries streaming: they count against the stream limit alone
  std::size_t evicting = 0;  // entries evicted and not yet closed
  bool stop_requested = false;
  bool accept_paused = false;  // no counted connection can give way; resumed when one ends or idles
};

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, Strand strand, std::shared_ptr<HttpServer::Core> core);
  void start();
  // On the connection's strand.
  void stop_when_idle();
  void close();
  void respond(Reply response);
  // Off the strand: writes an answer of up to 64 KiB straight to the socket while the
  // connection waits on nothing but it, so the peer need not wait for the I/O thread to wake. An answer it
  // took is finished on the strand by written_directly() (taken) or by the next read (finished).
  DirectWrite write_directly(Reply& response);
  // On the strand, after write_directly took the answer.
  void written_directly();
  void begin_stream(Reply head, std::shared_ptr<StreamState> state);
  void queue_frame(std::string frame);
  const Strand& strand() const { return strand_; }

 private:
  enum class Phase { waiting, reading, handling, writing, lingering, streaming, closed };

  void wait_request();
  void read_ahead();
  void on_read_ahead(beast::error_code error, std::size_t bytes);
  void check_idle();
  void arm_idle_check(std::chrono::steady_clock::time_point due);
  bool parse_buffered(bool head_only, beast::error_code& error);
  void read_next_head();
  void read_head();
  // `waited`: the head took a read of its own, rather than coming whole with an earlier one.
  void on_head(beast::error_code error, bool waited);
  void read_body();
  void read_more_body();
  void on_body(beast::error_code error);
  void serve();
  void refuse(Reply response);
  // The answer's head with its length, and `room` reserved behind it.
  std::string head_of(const Reply& response, bool keep_alive, std::size_t room = 0) const;
  void write(Reply response, bool keep_alive);
  void write_more(bool keep_alive);
  void on_written(beast::error_code error, bool keep_alive);
  void linger();
  void drain();
  void write_stream_front();
  void ping_stream();

  Strand strand_;
  beast::tcp_stream stream_;
  std::shared_ptr<HttpServer::Core> core_;
  beast::flat_buffer buffer_;
  std::optional<RequestReader> parser_;
  // The answer the strand writes, and how much of the two went out.
  std::string out_head_;
  std::string out_body_;
  std::size_t out_written_ = 0;
  Phase phase_ = Phase::reading;
  bool keep_alive_ = false;
  bool head_request_ = false;
  bool refused_ = false;
  std::chrono::steady_clock::time_point body_began_;
  std::uint64_t body_bytes_ = 0;
  std::deque<std::string> stream_queue_;
  std::shared_ptr<StreamState> stream_state_;
  std::shared_ptr<Connection> owed_;  // self, while the handler owes an answer
  asio::steady_timer ping_;
  // Checks now and then whether the connection has waited its idle time for a request; armed once, not
  // at every request.
  asio::steady_timer idle_timer_;
  bool idle_armed_ = false;
  bool peer_ended_ = false;  // a read met the end of the stream (or an error) while an answer was owed
  std::string interim_;      // "100 Continue" while it is written
  // What the strand and a thread answering off it (write_directly) tell each other, as bits: a handler
  // owes an answer that nothing else writes (claimed by whoever clears it first); a read for the next
  // request is armed; the answer went out whole off the strand, which has not yet finished it.
  static constexpr unsigned kDirectOpen = 1, kReadArmed = 2, kDirectDone = 4;
  std::atomic<unsigned> direct_state_{0};
  // Held by write_directly while it sends and by close() while it closes, so that a send never meets
  // a descriptor number the system has handed on.
  std::mutex socket_mutex_;
  // Set by the strand before the answer is opened, read by the thread that claimed it.
  bool direct_keep_alive_ = false;
  std::string direct_rest_;  // what the socket did not take at once, written on the strand
  // The end of the last answer: written by the strand, or off it before kDirectDone is set.
  std::chrono::steady_clock::time_point idle_since_;
  char discard_[4096];
};

}  // namespace zantel_lib::platform::http
