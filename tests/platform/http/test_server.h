// A server on a runtime of its own with one I/O thread, stopped at the end, and a handler that hands
// each call to the test, which answers it from its own thread: for the HTTP server's tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/http/http_server.h"
#include "platform/runtime/runtime.h"

namespace zantel_lib::platform::http::testing {

struct TestServer {
  // `adjust` sets the options the test needs; `name` names the runtime (its thread is "<name>-w0").
  explicit TestServer(std::shared_ptr<Handler> handler,
                      const std::function<void(ServerOptions&)>& adjust = {},
                      const std::string& name = "http-test") {
    auto made = runtime::Runtime::create(name, 1);
    if (!made) {
      ADD_FAILURE() << made.error().message();
      return;
    }
    runtime = std::move(*made);
    ServerOptions options;
    options.name = "test server";
    options.log_target = "test";
    if (adjust) adjust(options);
    auto started = HttpServer::start(*runtime, std::move(options), std::move(handler));
    if (!started) {
      ADD_FAILURE() << started.error().message();
      return;
    }
    server = std::move(*started);
  }
  ~TestServer() {
    server.reset();
    if (runtime) runtime->shutdown(std::chrono::seconds(5));
  }
  std::uint16_t port() const { return server ? server->port() : 0; }

  std::unique_ptr<runtime::Runtime> runtime;
  std::unique_ptr<HttpServer> server;
};

// Hands each call to the test, in the order they came.
class Handing final : public Handler {
 public:
  using Call = std::pair<IncomingRequest, std::shared_ptr<Exchange>>;

  std::optional<Reply> check_head(const IncomingRequest&) override { return std::nullopt; }
  void handle(IncomingRequest request, std::shared_ptr<Exchange> exchange) override {
    std::lock_guard lock(mutex_);
    calls_.emplace_back(std::move(request), std::move(exchange));
    arrived_.notify_all();
  }
  // The next call, or nothing when none came within `time`.
  std::optional<Call> next_within(std::chrono::milliseconds time) {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, time, [this] { return !calls_.empty(); })) return std::nullopt;
    Call call = std::move(calls_.front());
    calls_.pop_front();
    return call;
  }
  // The next call; a failure when none comes within a minute (a loaded machine may be slow).
  Call next() {
    auto call = next_within(std::chrono::minutes(1));
    if (!call) {
      ADD_FAILURE() << "no call came";
      return {};
    }
    return std::move(*call);
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<Call> calls_;
};

// The answer to "/<n>": n bytes of body, with the headers a command's answer carries.
inline Reply sized_answer(const IncomingRequest& request) {
  Reply reply{200, "application/json", std::string(std::stoul(request.target.substr(1)), 'x'), {}};
  reply.headers.emplace_back("Cache-Control", "no-store");
  return reply;
}

// A request for an answer of `bytes` bytes (sized_answer), kept alive.
inline std::string request_for(std::size_t bytes) {
  return "POST /" + std::to_string(bytes) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n";
}

// Answers each call inside the handler, on the I/O thread.
class InHandler final : public Handler {
 public:
  std::optional<Reply> check_head(const IncomingRequest&) override { return std::nullopt; }
  void handle(IncomingRequest request, std::shared_ptr<Exchange> exchange) override {
    exchange->respond(sized_answer(request));
  }
};

}  // namespace zantel_lib::platform::http::testing
