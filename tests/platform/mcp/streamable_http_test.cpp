/*
 * Runs the transport behind a real HTTP server on a local port and talks to it as a client would.
 * An initialize request makes a session and returns its id in the Mcp-Session-Id header; later
 * requests name that id, a GET opens the session's event stream, and a DELETE ends both. A test
 * must call start() before it sends anything, since the port comes from the running server. The
 * count of handlers made shows when the transport asked its factory for a new one.
 */
#include "platform/mcp/streamable_http.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "platform/runtime/runtime.h"
#include "support/http_client.h"

namespace zantel_lib::platform::mcp {
namespace {

using shell::testing::EventStreamClient;
using shell::testing::Headers;
using shell::testing::http_request;
using shell::testing::HttpReply;

constexpr std::string_view kInitialize =
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})";
constexpr std::string_view kPing = R"({"jsonrpc":"2.0","id":2,"method":"ping"})";

// Supplies just the server's description, which is enough here: the tests send initialize, ping, a
// notification and a client response, and none of these needs a method of its own.
class Answering final : public ServerHandler {
 public:
  ServerInfo get_info() const override { return {"2024-11-05", true, true, true, "test", "1.0", "hi"}; }
};

class TransportTest : public ::testing::Test {
 protected:
  // Called by each test rather than by a SetUp, so that a test can pass its own limits and clock.
  // The health reply is set here for all of them.
  void start(TransportOptions options = {}) {
    options.health = http::plain_response(200, "healthy");
    transport_ = std::make_shared<StreamableHttpTransport>(
        [this] {
          // The counter is atomic because the factory may be called from a thread other than the
          // test's.
          ++sessions_made_;
          return std::make_shared<const Answering>();
        },
        std::move(options));
    http::ServerOptions server_options;
    server_options.name = "test MCP server";
    server_options.log_target = "test";
    auto server = http::HttpServer::start(*runtime_, std::move(server_options), transport_);
    ASSERT_TRUE(server) << server.error().message();
    server_ = std::move(*server);
  }
  // The server works on the runtime's threads, so it has to go first, while they still run.
  void TearDown() override {
    server_.reset();
    runtime_->shutdown(std::chrono::seconds(1));
  }

  // The headers are taken by value, so the two added here do not reach the caller's list, and a
  // case can be sent again unchanged.
  HttpReply post(std::string_view body, Headers headers = {}) {
    headers.emplace_back("Content-Type", "application/json");
    headers.emplace_back("Accept", "application/json, text/event-stream");
    return http_request(server_->port(), "POST", "/mcp", headers, body);
  }
  std::string open_session() {
    const HttpReply reply = post(kInitialize);
    EXPECT_EQ(reply.status, 200u) << reply.body;
    return reply.header("Mcp-Session-Id");
  }

  // Declared first and so destroyed last: the server and the transport below are gone before the
  // runtime is.
  std::unique_ptr<runtime::Runtime> runtime_ = std::move(*runtime::Runtime::create("mcp-test", 2));
  std::shared_ptr<StreamableHttpTransport> transport_;
  std::unique_ptr<http::HttpServer> server_;
  std::atomic<int> sessions_made_{0};
};

TEST_F(TransportTest, InitializeMakesASessionThatLaterRequestsName) {
  start();
  const std::string id = open_session();
  ASSERT_EQ(id.size(), 36u);
  // In the 8-4-4-4-12 form, 8 digits, a hyphen, 4 digits and a hyphen take the places 0 to 13, so
  // place 14 holds the version digit.
  EXPECT_EQ(id[14], '4');  // a version 4 UUID

  const HttpReply pong = post(kPing, {{"Mcp-Session-Id", id}});
  EXPECT_EQ(pong.status, 200u);
  EXPECT_EQ(pong.content_type, "application/json");
  EXPECT_EQ(pong.body, R"({"jsonrpc":"2.0","id":2,"result":{}})");
  // Notifications and client responses have no JSON-RPC answer, so 202 says that they were
  // accepted, where a ping gets 200 and a body.
  EXPECT_EQ(
      post(R"({"jsonrpc":"2.0","method":"notifications/initialized"})", {{"Mcp-Session-Id", id}}).status,
      202u);
  EXPECT_EQ(post(R"({"jsonrpc":"2.0","id":7,"result":{}})", {{"Mcp-Session-Id", id}}).status, 202u);
  EXPECT_NE(open_session(), id);
  EXPECT_EQ(sessions_made_, 2);
}

TEST_F(TransportTest, RequestsOutsideASessionAreRefusedBeforeTheyRun) {
  start();
  const std::string id = open_session();
  struct Case {
    std::string name;
    std::string body;
    Headers headers;
    unsigned status;
    std::string answer_part;
  };
  // The text is read before the session is looked for: "{nope" comes without a session header too,
  // yet its answer is the parse error and not the missing header. A known session does not excuse
  // an unknown protocol version.
  const Case cases[] = {
      {"no session", std::string(kPing), {}, 400, "Mcp-Session-Id header is required"},
      {"unknown session",
       std::string(kPing),
       {{"Mcp-Session-Id", "not-a-session"}},
       404,
       "Session not found"},
      {"unknown version",
       std::string(kPing),
       {{"Mcp-Session-Id", id}, {"MCP-Protocol-Version", "1999-01-01"}},
       400,
       "-32022"},
      {"not JSON", "{nope", {}, 400, "-32700"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpReply reply = post(c.body, c.headers);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_NE(reply.body.find(c.answer_part), std::string::npos) << reply.body;
  }
  EXPECT_EQ(sessions_made_, 2);  // the first session, and the throw-away reader of the text that was not JSON
}

TEST_F(TransportTest, OneEventStreamPerSessionAndDeleteEndsIt) {
  start();
  const std::string id = open_session();
  const std::string target = "/mcp";
  const Headers stream_headers{{"Mcp-Session-Id", id}, {"Accept", "text/event-stream"}};
  // A raw connection is used because the stream must stay open while other requests are made; only
  // its status is read.
  shell::testing::RawConnection stream(server_->port());
  ASSERT_TRUE(stream.send(
      "GET /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\nMcp-Session-Id: " + id +
      "\r\n\r\n"));
  EXPECT_EQ(stream.read_status(), 200u);

  // Without a Last-Event-ID a second stream is a conflict, and the first one stays.
  EXPECT_EQ(http_request(server_->port(), "GET", target, stream_headers).status, 409u);
  Headers resumed = stream_headers;
  resumed.emplace_back("Last-Event-ID", "0");
  shell::testing::RawConnection fresh(server_->port());
  ASSERT_TRUE(
      fresh.send("GET /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\nLast-Event-ID: 0\r\n"
                 "Mcp-Session-Id: " +
                 id + "\r\n\r\n"));
  EXPECT_EQ(fresh.read_status(), 200u);  // a resumed stream replaces the old one

  EXPECT_EQ(http_request(server_->port(), "DELETE", target, {{"Mcp-Session-Id", id}}).status, 200u);
  EXPECT_EQ(fresh.read_status(), 0u);  // its stream ended with it
  EXPECT_EQ(post(kPing, {{"Mcp-Session-Id", id}}).status, 404u);
  EXPECT_EQ(transport_->session_count(), 0u);
}

// Times in milliseconds: first opens at 0, second at 1, first is used at 2, third opens at 3. With
// a limit of 2, third pushes out second, idle for 2, and not first, idle for 1, though first is
// the older session.
TEST_F(TransportTest, IdleSessionsEndAndTheOldestGivesWayAtTheLimit) {
  // The clock moves only when the test moves it, so no pause of a loaded machine ends a session early.
  auto now =
      std::make_shared<std::atomic<std::chrono::steady_clock::time_point>>(std::chrono::steady_clock::now());
  TransportOptions options;
  options.session_idle = std::chrono::seconds(5);
  options.session_limit = 2;
  // The lambda holds its own share of the clock, so the transport can read it for as long as it
  // keeps the function.
  options.now = [now] { return now->load(); };
  start(std::move(options));
  // Load and store are two steps, which is enough because the test's thread is the only one that
  // moves the clock.
  const auto tick = [&now](std::chrono::milliseconds by) { *now = now->load() + by; };
  const std::string first = open_session();
  tick(std::chrono::milliseconds(1));
  const std::string second = open_session();
  tick(std::chrono::milliseconds(1));
  EXPECT_EQ(post(kPing, {{"Mcp-Session-Id", first}}).status, 200u);  // first is now the less idle
  tick(std::chrono::milliseconds(1));
  const std::string third = open_session();
  EXPECT_EQ(post(kPing, {{"Mcp-Session-Id", second}}).status, 404u);  // the longest idle made room
  // This ping also resets first's idle time, so first and third were both last used at 3 ms and
  // reach the limit of 5 s together.
  EXPECT_EQ(post(kPing, {{"Mcp-Session-Id", first}}).status, 200u);
  tick(std::chrono::seconds(5));
  transport_->end_idle_sessions();
  EXPECT_EQ(transport_->session_count(), 2u);  // idle for the idle time exactly: kept
  tick(std::chrono::milliseconds(1));
  transport_->end_idle_sessions();
  EXPECT_EQ(transport_->session_count(), 0u);
  EXPECT_EQ(post(kPing, {{"Mcp-Session-Id", third}}).status, 404u);
}

}  // namespace
}  // namespace zantel_lib::platform::mcp
