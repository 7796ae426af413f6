/*
 * Runs BlockingClient against loopback servers with canned replies and checks both sides: what the
 * caller gets back and what the server recorded. get returns a whole response whose body is held
 * to max_body_bytes, while send passes the body to a BodyReader, here Collector, and returns an
 * exchange. Three outcomes are told apart: no answer at all gives an error, an answer whose body
 * broke off gives an exchange with body_error, and a complete answer, even a 404, gives an
 * exchange without it. The last test checks status_text by itself.
 */
#include "platform/http/http_client.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/http/status_text.h"
#include "support/loopback_http_server.h"

namespace zantel_lib::platform::http {
namespace {

using namespace std::chrono_literals;
using zantel_test::closed_loopback_port;
using zantel_test::HttpReply;
using zantel_test::HttpRequest;
using zantel_test::LoopbackHttpServer;
using zantel_test::no_answer;
using zantel_test::raw_reply;
using zantel_test::reply;

// Keeps what a send hands over, or declines bodies of some statuses.
class Collector final : public BodyReader {
 public:
  explicit Collector(bool take = true) : take_(take) {}
  // Records each status it is asked about, so a test can compare the whole list and see that a
  // send asked exactly once, and with which status.
  bool accept(long status) override {
    accepted.push_back(status);
    return take_;
  }
  bool write(std::string_view piece) override {
    body.append(piece);
    return true;
  }
  std::vector<long> accepted;
  std::string body;

 private:
  bool take_;
};

Request put(std::string_view url, std::string_view body, std::optional<BasicCredentials> credentials) {
  return Request{.method = Method::put,
                 .url = url,
                 .headers = {{"Content-Type", "application/octet-stream"}},
                 .credentials = credentials,
                 .body = body};
}
Request plain_get(std::string_view url, std::optional<BasicCredentials> credentials = std::nullopt) {
  return Request{.method = Method::get, .url = url, .headers = {}, .credentials = credentials, .body = {}};
}

TEST(BlockingClient, GetReturnsStatusAndBodyAndSendsTheHeaders) {
  LoopbackHttpServer server(reply(200, R"({"ok":true})"));
  BlockingClient client;
  auto response = client.get(server.url("/v6/latest/USD?x=1"), {{"Accept", "application/json"}});
  ASSERT_TRUE(response.has_value()) << response.error().message();
  EXPECT_EQ(response->status, 200);
  EXPECT_TRUE(response->success());
  EXPECT_EQ(response->body, R"({"ok":true})");

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/v6/latest/USD?x=1");
  EXPECT_EQ(requests[0].header("accept"), "application/json");
}

TEST(BlockingClient, AnErrorStatusIsAResponse) {
  LoopbackHttpServer server(reply(404, "missing", "text/plain"));
  auto response = BlockingClient().get(server.url("/download/latest.json"));
  // Having a value means only that a response came; success() is what looks at the status, and it
  // is false for 404.
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->status, 404);
  EXPECT_FALSE(response->success());
  EXPECT_EQ(response->body, "missing");
}

TEST(BlockingClient, FailuresHaveReadableTextsWithoutSecrets) {
  LoopbackHttpServer silent(no_answer());
  LoopbackHttpServer big(reply(200, std::string(100, 'x')));
  const std::string refused = "http://127.0.0.1:" + std::to_string(closed_loopback_port());
  // Only the silent server is meant to run out of time; the others get a limit no loaded machine nears.
  const BlockingClient impatient(ClientOptions{.timeout = 200ms, .max_body_bytes = 10});
  const BlockingClient client(ClientOptions{.timeout = 60s, .max_body_bytes = 10});

  struct Case {
    std::string url;
    std::vector<Header> headers;
    std::string expected;
  };
  const auto timed_out = impatient.get(silent.url("/slow"));
  ASSERT_FALSE(timed_out.has_value());
  EXPECT_EQ(timed_out.error().message(), "request to " + silent.url("/slow") + " timed out after 200 ms");
  const Case cases[] = {
      {refused + "/x", {}, "connection to " + refused + "/x refused"},
      // Credentials and query never show in the text.
      {"http://user:secret@" + refused.substr(7) + "/x?token=abc",
       {},
       "connection to " + refused + "/x refused"},
      {big.url("/big"), {}, "response from " + big.url("/big") + " is larger than 10 bytes"},
      {"file:///etc/passwd", {}, "unsupported URL scheme: file:///etc/passwd"},
      {"not a url", {}, "invalid URL: <invalid URL>"},
      {big.url("/h"),
       {{"X-Test", "a\r\nInjected: yes"}},
       "invalid HTTP header name or value for " + big.url("/h")},
  };
  for (const auto& c : cases) {
    auto response = client.get(c.url, c.headers);
    ASSERT_FALSE(response.has_value()) << c.url;
    EXPECT_EQ(response.error().message(), c.expected);
  }
  // The loop gave this server's address to two rows, /big and /h; the one recorded request is that
  // of /big.
  EXPECT_EQ(big.requests().size(), 1u) << "the bad header never went out";
}

TEST(BlockingClient, SendPutsTheBodyWithBasicCredentialsUpFront) {
  LoopbackHttpServer server(reply(201, ""));
  const BlockingClient client;
  // The length is given because the text holds a zero byte: 6 + 1 + 5 = 12 bytes. Built from the
  // literal alone, the string would end after SQLite and the test would not show that a body with
  // a zero byte arrives whole.
  const std::string body("SQLite\0bytes", 12);
  struct Case {
    std::optional<std::string_view> password;
    std::string authorization;
  };
  // The header is Basic followed by the base64 of user:password. The first row has a colon inside
  // the password, and a missing password is sent just like an empty one, with the colon kept after
  // the user name.
  const Case cases[] = {
      {"s3cr:et", "Basic YWxpY2U6czNjcjpldA=="},  // alice:s3cr:et
      {std::nullopt, "Basic YWxpY2U6"},           // alice:
      {"", "Basic YWxpY2U6"},
  };
  for (const Case& c : cases) {
    Collector collector;
    auto exchange = client.send(
        put(server.url("/dav/zantel.db"), body, BasicCredentials{"alice", c.password}), collector);
    ASSERT_TRUE(exchange) << exchange.error().message();
    EXPECT_EQ(exchange->status, 201);
    EXPECT_FALSE(exchange->body_error);
    const HttpRequest sent = server.requests().back();
    EXPECT_EQ(sent.method, "PUT");
    EXPECT_EQ(sent.target, "/dav/zantel.db");
    EXPECT_EQ(sent.body, body);
    EXPECT_EQ(sent.header("authorization"), c.authorization);
    EXPECT_EQ(sent.header("content-type"), "application/octet-stream");
  }
  // A plain GET asks for no compressed answer.
  Collector collector;
  ASSERT_TRUE(client.send(plain_get(server.url("/x")), collector));
  EXPECT_EQ(server.requests().back().header("accept-encoding"), "");
  EXPECT_EQ(server.requests().back().header("authorization"), "");
}

TEST(BlockingClient, SendTellsNoAnswerFromABodyThatBrokeAfterTheHead) {
  // Far beyond the 16-byte cap of both clients below.
  const std::string big((1u << 20) + 3, 'd');
  LoopbackHttpServer large(reply(200, big, "application/octet-stream"));
  // Promises 100 bytes and sends the 9 of "only this", so the head arrives whole and the body
  // falls short. stalled_body below promises 100 as well and sends 3.
  LoopbackHttpServer cut(raw_reply("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this"));
  LoopbackHttpServer empty(reply(200, ""));
  LoopbackHttpServer no_phrase(raw_reply("HTTP/1.1 599\r\nContent-Length: 0\r\n\r\n"));
  LoopbackHttpServer stalled_body(raw_reply("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc", true));
  LoopbackHttpServer silent(no_answer());
  const std::string refused = "http://127.0.0.1:" + std::to_string(closed_loopback_port()) + "/x";
  // A short low-speed window ends the stalls quickly; transfers that must complete get one no loaded
  // machine comes near, since a sanitizer build on a busy machine may pause a large body for seconds.
  const BlockingClient stalls_end(ClientOptions{.timeout = 0ms,
                                                .connect_timeout = 2s,
                                                .low_speed_window = 1s,
                                                .low_speed_bytes = 1,
                                                .max_body_bytes = 16});
  const BlockingClient patient(ClientOptions{.timeout = 0ms,
                                             .connect_timeout = 60s,
                                             .low_speed_window = 60s,
                                             .low_speed_bytes = 1,
                                             .max_body_bytes = 16});
  struct Case {
    std::string url;
    // A reference, so each row picks its client without copying it; both clients must outlive the
    // array.
    const BlockingClient& client;
    bool answered;
    long status;
    bool body_error;
    std::size_t body_size;
  };
  const Case cases[] = {
      // No cap on a body handed to a reader.
      {large.url("/big"), patient, true, 200, false, big.size()},
      {cut.url("/cut"), patient, true, 200, true, 9},
      {empty.url("/empty"), patient, true, 200, false, 0},
      {no_phrase.url("/odd"), patient, true, 599, false, 0},
      {stalled_body.url("/stall"), stalls_end, true, 200, true, 3},
      {silent.url("/silent"), stalls_end, false, 0, false, 0},
      {refused, patient, false, 0, false, 0},
      {"/zantel.db", patient, false, 0, false, 0},
  };
  for (const Case& c : cases) {
    Collector collector;
    auto exchange = c.client.send(plain_get(c.url), collector);
    ASSERT_EQ(exchange.has_value(), c.answered) << c.url;
    // Checked for unanswered rows too: the reader must have got nothing there. For broken bodies
    // it is the part that came before the break, 9 and 3 bytes.
    EXPECT_EQ(collector.body.size(), c.body_size) << c.url;
    // Without an answer there is no exchange to look into, so status and body_error in those rows
    // of the table are fillers.
    if (!exchange) continue;
    EXPECT_EQ(exchange->status, c.status) << c.url;
    EXPECT_EQ(exchange->body_error.has_value(), c.body_error) << c.url;
  }
}

TEST(BlockingClient, ADeclinedBodyIsLeftUnreadAndIsNoError) {
  LoopbackHttpServer server(reply(404, std::string(100000, 'x'), "text/html"));
  Collector declines(false);
  auto exchange = BlockingClient().send(plain_get(server.url("/dav/zantel.db")), declines);
  ASSERT_TRUE(exchange);
  EXPECT_EQ(exchange->status, 404);
  EXPECT_FALSE(exchange->body_error);
  EXPECT_EQ(declines.accepted, std::vector<long>{404});
  EXPECT_EQ(declines.body, "");
}

TEST(BlockingClient, RedirectsKeepCredentialsOnTheirOriginAndPutOnlyFollowsMethodKeepingOnes) {
  // Declared before server, whose handler refers to it: locals are destroyed in reverse order, so
  // the handler cannot outlive what it uses.
  LoopbackHttpServer elsewhere(reply(200, "moved here"));
  // Routes by target: /same answers 200, /away points to the other server, and anything else
  // points to /same. The status is 307, which keeps method and body, except for a PUT to /found,
  // which gets 302.
  LoopbackHttpServer server([&](const HttpRequest& request) -> HttpReply {
    if (request.target == "/same") return HttpReply{200, "same origin", "text/plain", false, ""};
    const std::string to = request.target == "/away" ? elsewhere.url("/there") : "/same";
    const int status = request.method == "PUT" && request.target == "/found" ? 302 : 307;
    return raw_reply(
        fmt::format("HTTP/1.1 {} Moved\r\nLocation: {}\r\nContent-Length: 0\r\n\r\n", status, to));
  });
  const BlockingClient client;
  const BasicCredentials alice{"alice", "pw"};

  Collector near;
  // PUT /near gets 307 to /same on the same host and port, so the second request repeats method,
  // body and credentials. back() below is that second request.
  auto same = client.send(put(server.url("/near"), "body", alice), near);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->status, 200);
  EXPECT_EQ(near.body, "same origin");
  const HttpRequest followed = server.requests().back();
  EXPECT_EQ(followed.method, "PUT");
  EXPECT_EQ(followed.body, "body");
  EXPECT_EQ(followed.header("authorization"), "Basic YWxpY2U6cHc=");

  Collector far;
  // The two servers differ in port, which makes them different origins: the redirect is followed,
  // but the second request goes without the Authorization header.
  auto away = client.send(plain_get(server.url("/away"), alice), far);
  ASSERT_TRUE(away);
  EXPECT_EQ(far.body, "moved here");
  ASSERT_EQ(elsewhere.requests().size(), 1u);
  EXPECT_EQ(elsewhere.requests()[0].header("authorization"), "") << "credentials stay with their origin";

  // A PUT turned away with 302 would come back as a GET without its body: the status stands.
  Collector found;
  auto not_followed = client.send(put(server.url("/found"), "body", alice), found);
  ASSERT_TRUE(not_followed);
  EXPECT_EQ(not_followed->status, 302);
  // With the redirect not followed, its 302 is the final answer and the one status the reader is
  // asked about.
  EXPECT_EQ(found.accepted, std::vector<long>{302});
}

TEST(StatusText, GivesTheStandardPhraseOrSaysItIsUnknown) {
  EXPECT_EQ(status_text(401), "401 Unauthorized");
  EXPECT_EQ(status_text(500), "500 Internal Server Error");
  EXPECT_EQ(status_text(201), "201 Created");
  // 599 and 299 lie within the usual status classes but have no standard phrase, so the number is
  // kept and a fixed text takes the place of the phrase.
  EXPECT_EQ(status_text(599), "599 <unknown status code>");
  EXPECT_EQ(status_text(299), "299 <unknown status code>");
}

}  // namespace
}  // namespace zantel_lib::platform::http
