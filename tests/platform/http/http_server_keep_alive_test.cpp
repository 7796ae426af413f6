// Kept-alive connections: when they end, what becomes of requests sent together or after the client
// stopped sending, and how seldom the I/O thread wakes for calls answered on other threads.
#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "platform/http/http_server.h"
#include "platform/http/test_server.h"
#include "support/http_client.h"

// Beside the test server and its handlers.
namespace zantel_lib::platform::http::testing {
namespace {

using shell::testing::RawConnection;
using namespace std::chrono_literals;

constexpr auto kIdle = 300ms;
constexpr int kEndWait = 10'000;  // ms: generous, for a loaded machine

// Whether the server ended the connection within `milliseconds` (everything sent was read before).
bool ended_within(RawConnection& client, int milliseconds) {
  return client.readable(milliseconds) && client.read_some(1) == 0;
}

// The body's size of one answer read whole, 0 when it is not a 200.
std::size_t answered_bytes(RawConnection& client) {
  const std::string answer = client.read_answer();
  if (!answer.starts_with("HTTP/1.1 200 ")) return 0;
  return answer.size() - answer.find("\r\n\r\n") - 4;
}

struct Way {
  const char* name;
  bool in_handler;    // else from the test's thread
  std::size_t bytes;  // above 64 KiB an answer from another thread goes out through the I/O thread
};
const Way kWays[] = {
    {"inside the handler", true, 40},
    {"from another thread", false, 40},
    {"a large one from another thread", false, 256 << 10},
};

// One request on `client`, answered the given way.
void call(RawConnection& client, Handing& handing, const Way& way) {
  ASSERT_TRUE(client.send(request_for(way.bytes)));
  if (!way.in_handler) {
    auto [request, exchange] = handing.next();
    ASSERT_TRUE(exchange);
    exchange->respond(sized_answer(request));
  }
  EXPECT_EQ(answered_bytes(client), way.bytes);
}

// A connection waiting for its next request ends at the idle time, however its last answer went out;
// one whose answer takes longer than that is kept, and serves its next request.
TEST(HttpServerKeepAlive, AConnectionEndsAtItsIdleTimeButNotWhileItsAnswerIsOwed) {
  const auto idle = [](ServerOptions& options) { options.idle_timeout = kIdle; };
  auto handing = std::make_shared<Handing>();
  TestServer in_handler(std::make_shared<InHandler>(), idle), off_thread(handing, idle);
  ASSERT_TRUE(in_handler.server && off_thread.server);
  for (const auto& way : kWays) {
    SCOPED_TRACE(way.name);
    RawConnection client(way.in_handler ? in_handler.port() : off_thread.port());
    call(client, *handing, way);
    call(client, *handing, way);
    EXPECT_TRUE(ended_within(client, kEndWait));
  }

  RawConnection slow(off_thread.port());
  ASSERT_TRUE(slow.send(request_for(40)));
  auto [request, exchange] = handing->next();
  std::this_thread::sleep_for(3 * kIdle);
  exchange->respond(sized_answer(request));
  EXPECT_EQ(answered_bytes(slow), 40u);
  call(slow, *handing, kWays[1]);
}

// Requests sent in one go are handed on one at a time, each once the one before it was answered, and
// their answers come in their order.
TEST(HttpServerKeepAlive, RequestsSentTogetherAreHandedOnOneAtATimeAndAnsweredInOrder) {
  auto handing = std::make_shared<Handing>();
  TestServer server(handing);
  RawConnection client(server.port());
  const std::size_t sizes[] = {10, 100 << 10, 30};
  ASSERT_TRUE(client.send(request_for(sizes[0]) + request_for(sizes[1]) + request_for(sizes[2])));
  for (const std::size_t bytes : sizes) {
    auto [request, exchange] = handing->next();
    ASSERT_TRUE(exchange);
    EXPECT_EQ(request.target, "/" + std::to_string(bytes));
    EXPECT_FALSE(handing->next_within(50ms)) << "a call was handed on before " << bytes << " was answered";
    exchange->respond(sized_answer(request));
  }
  for (const std::size_t bytes : sizes) EXPECT_EQ(answered_bytes(client), bytes);
}

// A client may end its sending side once its request is out: it still gets the answer, and then the
// server ends the connection.
TEST(HttpServerKeepAlive, AClientThatStopsSendingAfterItsRequestGetsItsAnswer) {
  auto handing = std::make_shared<Handing>();
  TestServer in_handler(std::make_shared<InHandler>()), off_thread(handing);
  for (const auto& way : kWays) {
    SCOPED_TRACE(way.name);
    RawConnection client(way.in_handler ? in_handler.port() : off_thread.port());
    ASSERT_TRUE(client.send(request_for(way.bytes)));
    client.end_sending();
    if (!way.in_handler) {
      auto [request, exchange] = handing->next();
      ASSERT_TRUE(exchange);
      std::this_thread::sleep_for(
          50ms);  // the server has read the end by then, on any machine but a stalled one
      exchange->respond(sized_answer(request));
    }
    EXPECT_EQ(answered_bytes(client), way.bytes);
    EXPECT_TRUE(ended_within(client, kEndWait));
  }
}

// A server that stops ends at once the connections that wait for a request, however their last answer
// went out, instead of waiting the grace time it gives answers in flight.
TEST(HttpServerKeepAlive, AStoppingServerEndsAtOnceTheConnectionsThatWaitForARequest) {
  const auto long_grace = [](ServerOptions& options) { options.stop_grace = 20s; };
  for (const auto& way : kWays) {
    SCOPED_TRACE(way.name);
    auto handing = std::make_shared<Handing>();
    TestServer server(way.in_handler ? std::shared_ptr<Handler>(std::make_shared<InHandler>()) : handing,
                      long_grace);
    RawConnection client(server.port());
    call(client, *handing, way);
    const auto start = std::chrono::steady_clock::now();
    server.server.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_TRUE(ended_within(client, kEndWait));
  }
}

// At the connection cap a connection that was answered from another thread and waits for its next
// request gives way to a new one.
TEST(HttpServerKeepAlive, AtTheCapAConnectionAnsweredFromAnotherThreadGivesWay) {
  auto handing = std::make_shared<Handing>();
  TestServer server(handing, [](ServerOptions& options) { options.connection_limit = 2; });
  RawConnection first(server.port()), second(server.port());
  call(first, *handing, kWays[1]);
  call(second, *handing, kWays[1]);
  RawConnection third(server.port());
  ASSERT_TRUE(third.send(request_for(20)));
  auto call_of_third = handing->next_within(std::chrono::milliseconds(kEndWait));
  ASSERT_TRUE(call_of_third) << "the new connection was not let in";
  call_of_third->second->respond(sized_answer(call_of_third->first));
  EXPECT_EQ(answered_bytes(third), 20u);
  EXPECT_TRUE(ended_within(first, kEndWait)) << "the oldest idle one made room";
}

// An event stream's client sends nothing more: when it goes away, the stream ends.
TEST(HttpServerKeepAlive, AnEventStreamEndsWhenItsClientGoesAway) {
  class Streaming final : public Handler {
   public:
    std::optional<Reply> check_head(const IncomingRequest&) override { return std::nullopt; }
    void handle(IncomingRequest, std::shared_ptr<Exchange> exchange) override {
      stream_ = exchange->open_stream(Reply{200, "text/event-stream", ": open\n\n", {}});
      stream_->on_closed([this] { ended_.set_value(); });
    }
    std::promise<void> ended_;
    std::shared_ptr<EventStream> stream_;
  };
  auto streaming = std::make_shared<Streaming>();
  auto ended = streaming->ended_.get_future();
  TestServer server(streaming);
  {
    RawConnection client(server.port());
    ASSERT_TRUE(client.send("GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    ASSERT_EQ(client.read_status(), 200u);
    EXPECT_EQ(ended.wait_for(0s), std::future_status::timeout);
  }
  EXPECT_EQ(ended.wait_for(std::chrono::milliseconds(kEndWait)), std::future_status::ready);
  streaming->stream_.reset();  // it holds a strand of the server's runtime, which ends first
}

// The /proc folder of this process's thread called `name`; empty when there is none.
std::string task_named(const std::string& name) {
  DIR* tasks = opendir("/proc/self/task");
  std::string found;
  while (const dirent* entry = tasks && found.empty() ? readdir(tasks) : nullptr) {
    const std::string task = std::string("/proc/self/task/") + entry->d_name;
    std::string comm;
    if (entry->d_name[0] != '.' && std::getline(std::ifstream(task + "/comm"), comm) && comm == name)
      found = task;
  }
  if (tasks) closedir(tasks);
  return found;
}

long voluntary_switches(const std::string& task) {
  std::ifstream status(task + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("voluntary_ctxt_switches:")) return std::stol(line.substr(24));
  }
  return -1;
}

// Waits (up to a generous time) until the thread sleeps, its state "S" in its stat line.
void wait_asleep(const std::string& task) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEndWait);
  for (;;) {
    std::string stat;
    std::getline(std::ifstream(task + "/stat"), stat);
    const auto name_end = stat.rfind(')');
    if ((name_end != std::string::npos && stat.compare(name_end + 2, 1, "S") == 0) ||
        std::chrono::steady_clock::now() > until)
      return;
    std::this_thread::yield();
  }
}

// A call answered from another thread wakes the I/O thread once, when it comes, and not again when its
// answer went out: each answer here is given once the thread sleeps, so a wake-up for it would show.
TEST(HttpServerKeepAlive, TheIoThreadWakesOnceACallWhenTheAnswersComeFromAnotherThread) {
  auto handing = std::make_shared<Handing>();
  TestServer server(handing, {}, "keep-alive");
  RawConnection client(server.port());
  call(client, *handing, kWays[1]);
  const std::string io_thread = task_named("keep-alive-w0");
  ASSERT_FALSE(io_thread.empty());
  const long before = voluntary_switches(io_thread);
  constexpr int kCalls = 100;
  for (int i = 0; i < kCalls; ++i) {
    ASSERT_TRUE(client.send(request_for(40)));
    auto [request, exchange] = handing->next();
    ASSERT_TRUE(exchange);
    wait_asleep(io_thread);
    exchange->respond(sized_answer(request));
    ASSERT_EQ(answered_bytes(client), 40u);
  }
  const double per_call = static_cast<double>(voluntary_switches(io_thread) - before) / kCalls;
  EXPECT_LT(per_call, 1.5);
}

}  // namespace
}  // namespace zantel_lib::platform::http::testing
