#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/http/http_server.h"
#include "platform/http/test_server.h"
#include "platform/runtime/runtime.h"
#include "support/http_client.h"

namespace zantel_lib::platform::http {
namespace {

using shell::testing::RawConnection;
using testing::Handing;
using testing::InHandler;
using testing::request_for;
using testing::sized_answer;
using testing::TestServer;
using namespace std::chrono_literals;

// Short, so that the waits past it stay short; every step the peers take between bytes is a tenth of it.
constexpr auto kRequestTime = 500ms;
constexpr auto kStep = kRequestTime / 10;

void with_request_time(ServerOptions& options) {
  options.request_timeout = kRequestTime;
}

class Accepting final : public Handler {
 public:
  std::optional<Reply> check_head(const IncomingRequest&) override { return std::nullopt; }
  void handle(IncomingRequest request, std::shared_ptr<Exchange> exchange) override {
    exchange->respond(plain_response(200, std::to_string(request.body.size())));
  }
};

class Echoing final : public Handler {
 public:
  std::optional<Reply> check_head(const IncomingRequest&) override { return std::nullopt; }
  void handle(IncomingRequest request, std::shared_ptr<Exchange> exchange) override {
    exchange->respond(plain_response(200, std::move(request.body)));
  }
};

// A body reaches the handler byte for byte however it was cut: whole with its head, in pieces of a
// Content-Length body, in chunks, and past the first read of a large one.
TEST(HttpServerBody, ABodyArrivesByteForByteHoweverItIsCut) {
  TestServer server(std::make_shared<Echoing>());
  std::string large(300 * 1024, '\0');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>('a' + i * 7 % 26);
  const std::string head = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  const auto sized = [&head](std::string_view body) {
    return head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  };
  struct Case {
    const char* name;
    std::vector<std::string> pieces;  // sent one after another
    std::string body;                 // what the handler must get
  };
  const Case cases[] = {
      {"with its head", {sized("{\"id\":1}") + "{\"id\":1}"}, "{\"id\":1}"},
      {"in pieces", {sized("abcdefgh"), "abc", "de", "fgh"}, "abcdefgh"},
      {"in chunks",
       {head + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", "2\r\nde\r\n0\r\n\r\n"},
       "abcde"},
      {"large", {sized(large), large.substr(0, 1000), large.substr(1000)}, large},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawConnection connection(server.port());
    for (const std::string& piece : c.pieces) ASSERT_TRUE(connection.send(piece));
    const std::string answer = connection.read_answer();
    ASSERT_TRUE(answer.starts_with("HTTP/1.1 200 ")) << answer.substr(0, 200);
    EXPECT_TRUE(answer.ends_with("\r\n\r\n" + c.body)) << "the body came back changed";
  }
}

// A body is read for as long as it keeps coming, however long it takes in all; one that stops ends
// its request once the request time passed without a byte.
TEST(HttpServerBody, ABodyThatKeepsComingIsReadPastTheRequestTimeAndOneThatStopsEnds) {
  TestServer server(std::make_shared<Accepting>(), with_request_time);
  const std::uint16_t port = server.port();
  ASSERT_NE(port, 0u);
  const std::string head = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 12\r\n\r\n";

  RawConnection trickling(port);
  ASSERT_TRUE(trickling.send(head));
  for (int i = 0; i < 12; ++i) {  // more than twice the request time in all
    std::this_thread::sleep_for(2 * kStep);
    ASSERT_TRUE(trickling.send("x")) << "cut after " << i << " bytes";
  }
  EXPECT_EQ(trickling.read_status(), 200u);

  RawConnection stalled(port);
  ASSERT_TRUE(stalled.send(head + "x"));
  EXPECT_EQ(stalled.read_status(), 0u) << "ended without an answer";
}

class Large final : public Handler {
 public:
  static constexpr std::size_t kBytes = 32u << 20;
  std::optional<Reply> check_head(const IncomingRequest&) override { return std::nullopt; }
  void handle(IncomingRequest, std::shared_ptr<Exchange> exchange) override {
    exchange->respond(plain_response(200, std::string(kBytes, 'x')));
  }
};

// Reads what arrives until `bytes` came or the connection ended; returns what came.
std::size_t drain(RawConnection& connection, std::size_t bytes) {
  std::size_t got = 0;
  while (got < bytes) {
    const std::size_t part = connection.read_some(bytes - got);
    if (part == 0) break;
    got += part;
  }
  return got;
}

// An answer is written for as long as the peer keeps taking it, however long that takes in all; one
// whose peer stopped reading ends once the request time passed without progress.
TEST(HttpServerBody, AnAnswerReadSlowlyIsWrittenPastTheRequestTimeAndOneNotReadEnds) {
  TestServer server(std::make_shared<Large>(), with_request_time);
  const std::uint16_t port = server.port();
  ASSERT_NE(port, 0u);
  const std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  constexpr std::size_t kPart = 2u << 20;
  constexpr int kReceiveBuffer = 64 << 10;  // what the sockets hold stays far below the answer

  RawConnection slow(port, kReceiveBuffer);
  ASSERT_TRUE(slow.send(request));
  std::size_t got = 0;
  for (std::size_t step = 0; step < Large::kBytes / kPart; ++step) {  // three times the request time
    std::this_thread::sleep_for(2 * kStep);
    const std::size_t part = drain(slow, kPart);
    got += part;
    ASSERT_EQ(part, kPart) << "cut after " << got << " bytes";
  }
  EXPECT_GE(got + drain(slow, 1u << 20), Large::kBytes) << "the whole body and its head arrived";

  // Stops reading once the answer has begun (a slow machine may take seconds to make it).
  RawConnection stopped(port, kReceiveBuffer);
  ASSERT_TRUE(stopped.send(request));
  ASSERT_EQ(drain(stopped, 1), 1u) << "the answer began";
  std::this_thread::sleep_for(3 * kRequestTime);
  EXPECT_LT(1 + drain(stopped, Large::kBytes * 2), Large::kBytes) << "ended before the whole answer";
}

// Answers given off the server's I/O thread, as a command answered on another thread gives them: they
// are the bytes an answer given inside the handler is, reach the peer while the I/O thread is busy, and
// leave the connection ready for its next request.
TEST(HttpServerAnswer, AnAnswerFromAnotherThreadIsTheSameBytesAndKeepsTheConnection) {
  auto handing = std::make_shared<Handing>();
  TestServer in_handler(std::make_shared<InHandler>(), with_request_time),
      off_thread(handing, with_request_time);
  ASSERT_TRUE(in_handler.server && off_thread.server);
  struct Case {
    const char* name;
    std::size_t bytes;
    int receive_buffer;  // the client's, 0 for the system's
  };
  const Case cases[] = {
      {"a small answer", 40, 0},
      {"one the socket does not take at once", 60 << 10, 4 << 10},
      {"a large one", 1 << 20, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawConnection expected(in_handler.port());
    ASSERT_TRUE(expected.send(request_for(c.bytes)));
    const std::string wanted = expected.read_answer();
    ASSERT_EQ(wanted.size() > c.bytes, true) << wanted.substr(0, 200);

    RawConnection client(off_thread.port(), c.receive_buffer);
    for (int round = 0; round < 2; ++round) {  // the second on the same connection
      ASSERT_TRUE(client.send(request_for(c.bytes)));
      auto [request, exchange] = handing->next();
      std::thread([&, exchange = exchange, reply = sized_answer(request)]() mutable {
        exchange->respond(std::move(reply));
      }).join();
      EXPECT_EQ(client.read_answer(), wanted) << "round " << round;
    }
  }
}

// The server's one I/O thread is held while the answer is given: it arrives all the same.
TEST(HttpServerAnswer, AnAnswerFromAnotherThreadDoesNotWaitForABusyIoThread) {
  auto handing = std::make_shared<Handing>();
  TestServer server(handing, with_request_time);
  ASSERT_TRUE(server.server);
  RawConnection client(server.port());
  ASSERT_TRUE(client.send(request_for(40)));
  auto [request, exchange] = handing->next();

  std::promise<void> held, release;
  auto released = release.get_future().share();
  ASSERT_TRUE(server.runtime->spawn([&held, released] {
    held.set_value();
    released.wait();
  }));
  held.get_future().wait();
  exchange->respond(sized_answer(request));
  const bool arrived = client.readable(10'000);
  release.set_value();
  EXPECT_TRUE(arrived);
  EXPECT_EQ(client.read_status(), 200u);
}

}  // namespace
}  // namespace zantel_lib::platform::http
