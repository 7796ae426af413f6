// A tiny HTTP/1.1 server on 127.0.0.1 for tests of HTTP clients: answers each request with what the
// handler returns, one connection at a time, sends bytes of the test's own making (a cut body, a
// status line without a phrase), or keeps the connection open without answering.
// Built into test programs from loopback_http_server_support.cpp.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace zantel_test {

struct HttpRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;  // as long as Content-Length says

  // The value of a header (name compared case-insensitively), or "" when absent.
  std::string header(std::string_view name) const;
};

struct HttpReply {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  bool never_answer = false;  // hold the connection open until the server ends (after `raw`, if any)
  std::string raw;            // when set: sent as it is in place of a formed answer
};

inline HttpReply reply(int status, std::string body, std::string content_type = "application/json") {
  return HttpReply{status, std::move(body), std::move(content_type), false, ""};
}
inline HttpReply no_answer() {
  return HttpReply{200, "", "", true, ""};
}
inline HttpReply raw_reply(std::string bytes, bool then_hold = false) {
  return HttpReply{200, "", "", then_hold, std::move(bytes)};
}

class LoopbackHttpServer {
 public:
  explicit LoopbackHttpServer(std::function<HttpReply(const HttpRequest&)> handler);
  // Serves the same reply to every request.
  explicit LoopbackHttpServer(HttpReply reply);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by `target`.
  std::string url(std::string_view target) const;
  std::vector<HttpRequest> requests() const;
  // Waits until `count` requests have been read (a client may give up before the server reads); false
  // after a minute without them.
  bool wait_for_requests(std::size_t count) const;

 private:
  void serve();
  void answer(int connection);

  std::function<HttpReply(const HttpRequest&)> handler_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::uint16_t port_ = 0;
  std::vector<int> held_;
  mutable std::mutex mutex_;
  mutable std::condition_variable read_;
  std::vector<HttpRequest> requests_;
  std::thread thread_;
};

// A loopback port with nothing listening on it.
std::uint16_t closed_loopback_port();

}  // namespace zantel_test
