#include "platform/http/http_client.h"

#include <gtest/gtest.h>

#include "support/loopback_http_server.h"

namespace zantel_lib::platform::http {
namespace {

using namespace std::chrono_literals;
using zantel_test::closed_loopback_port;
using zantel_test::LoopbackHttpServer;
using zantel_test::no_answer;
using zantel_test::reply;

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
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->status, 404);
  EXPECT_FALSE(response->success());
  EXPECT_EQ(response->body, "missing");
}

TEST(BlockingClient, FailuresHaveReadableTextsWithoutSecrets) {
  LoopbackHttpServer silent(no_answer());
  LoopbackHttpServer big(reply(200, std::string(100, 'x')));
  const std::string refused = "http://127.0.0.1:" + std::to_string(closed_loopback_port());
  const BlockingClient client(ClientOptions{.timeout = 200ms, .max_body_bytes = 10});

  struct Case {
    std::string url;
    std::vector<Header> headers;
    std::string expected;
  };
  const Case cases[] = {
      {silent.url("/slow"), {}, "request to " + silent.url("/slow") + " timed out after 200 ms"},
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
  EXPECT_EQ(big.requests().size(), 1u) << "the bad header never went out";
}

}  // namespace
}  // namespace zantel_lib::platform::http
