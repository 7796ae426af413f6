// The trivial server that the web bridge's trivial command is measured against (scripts/bench/plain_http.h):
// it answers each request of a kept-alive connection, however the requests arrive, and it costs no
// more CPU per request than the obvious server for the same answer, Beast's synchronous reader and
// writer, or the bridge's ratio would flatter zantel. Each server runs on a thread of its own, timed in
// that thread's CPU time, the two alternating round by round (rounds.h).
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <string>
#include <thread>
#include <vector>

#include "plain_http.h"
#include "rounds.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;

constexpr std::string_view kBody = R"({"running":false,"port":3100,"allowWrite":false})";

// Every request of each connection in turn, read and answered by Beast, until the listener is shut down.
void obvious_serve(int listener) {
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor(io, asio::ip::tcp::v4(), listener);
  for (;;) {
    beast::error_code error;
    asio::ip::tcp::socket socket(io);
    acceptor.accept(socket, error);
    if (error) return;
    socket.set_option(asio::ip::tcp::no_delay(true));
    beast::flat_buffer buffer;
    for (;;) {
      bhttp::request<bhttp::string_body> request;
      bhttp::read(socket, buffer, request, error);
      if (error) break;
      bhttp::response<bhttp::string_body> response{bhttp::status::ok, 11};
      response.set(bhttp::field::content_type, "application/json");
      response.set(bhttp::field::cache_control, "no-store");
      response.set("Referrer-Policy", "no-referrer");
      response.set("X-Content-Type-Options", "nosniff");
      response.body() = kBody;
      response.prepare_payload();
      response.keep_alive(request.keep_alive());
      bhttp::write(socket, response, error);
      if (error) break;
    }
  }
}

// A server on a thread of its own, on a loopback port.
class Running {
 public:
  template <class Serve>
  explicit Running(Serve serve) : listener_(plain_http::listen_loopback(0, &port_)) {
    thread_ = std::thread([this, serve] { serve(listener_); });
    pthread_getcpuclockid(thread_.native_handle(), &clock_);
  }
  ~Running() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }
  std::uint16_t port() const { return port_; }
  double cpu_ms() const {
    timespec t{};
    clock_gettime(clock_, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
  }

 private:
  std::uint16_t port_ = 0;
  int listener_;
  std::thread thread_;
  clockid_t clock_{};
};

void plain_serve(int listener) {
  plain_http::serve(listener, plain_http::json_answer(kBody));
}

TEST(TrivialServer, AnswersEveryRequestOfAKeptAliveConnectionHoweverItArrives) {
  const Running server(plain_serve);
  const std::string request = plain_http::command_request("get_mcp_status", server.port(), "t");
  struct Case {
    const char* name;
    std::vector<std::string> writes;  // the client's writes, in order
    int answers;
  };
  const std::vector<Case> cases = {
      {"one request", {request}, 1},
      {"two requests in one write", {request + request}, 2},
      {"a head split inside its blank line",
       {request.substr(0, request.find("\r\n\r\n") + 2), request.substr(request.find("\r\n\r\n") + 2)},
       1},
      {"a body after its head",
       {request.substr(0, request.size() - 1), request.substr(request.size() - 1)},
       1},
      {"a lower-case length", {"POST /ipc/x HTTP/1.1\r\nHost: h\r\ncontent-length: 3\r\n\r\n", "{ }"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plain_http::Client client(server.port());
    for (std::size_t i = 0; i + 1 < c.writes.size(); ++i)
      ASSERT_TRUE(plain_http::write_all(client.fd(), c.writes[i]));
    EXPECT_EQ(client.call(c.writes.back()), kBody);
    for (int more = 1; more < c.answers; ++more) EXPECT_EQ(client.call(""), kBody);
    EXPECT_EQ(client.call(request), kBody) << "the connection is kept for the next request";
  }
}

// The client and both servers share one core, so that neither server can keep, for the whole test, a
// core where waking it costs more than waking the other: on a loaded machine the scheduler's placement
// alone can move one server's CPU per request by a third. The threads made meanwhile inherit it.
class OnThisCore {
 public:
  OnThisCore() {
    sched_getaffinity(0, sizeof before_, &before_);
    cpu_set_t one{};
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
  }
  ~OnThisCore() { sched_setaffinity(0, sizeof before_, &before_); }
  OnThisCore(const OnThisCore&) = delete;
  OnThisCore& operator=(const OnThisCore&) = delete;

 private:
  cpu_set_t before_{};
};

TEST(TrivialServer, CostsNoMoreCpuPerRequestThanBeastsSynchronousServer) {
  const OnThisCore pinned;
  const Running plain(plain_serve), obvious(obvious_serve);
  plain_http::Client plain_client(plain.port()), obvious_client(obvious.port());
  const std::string plain_request = plain_http::command_request("get_mcp_status", plain.port(), "t");
  const std::string obvious_request = plain_http::command_request("get_mcp_status", obvious.port(), "t");
  ASSERT_EQ(plain_client.call(plain_request), obvious_client.call(obvious_request));
  const auto timed = [](const Running& server, plain_http::Client& client, const std::string& request) {
    return [&] {
      const double start = server.cpu_ms();
      for (int i = 0; i < 2000; ++i) client.call(request);
      return server.cpu_ms() - start;
    };
  };
  // Each side's cheapest round is its cost: on a busy machine a round's clock only gains, by up to
  // tens of times, as the loopback's packet work is charged to whichever thread is running.
  const auto c = bench::alternate_measures(15, timed(plain, plain_client, plain_request),
                                           timed(obvious, obvious_client, obvious_request));
  EXPECT_LT(c.zantel_least, c.baseline_least)
      << "the trivial server's CPU for 2,000 requests: " << c.zantel_least
      << " ms, Beast's: " << c.baseline_least << " ms";
}

}  // namespace
