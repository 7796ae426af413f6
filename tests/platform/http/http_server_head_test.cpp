#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/http/http_server.h"
#include "platform/http/test_server.h"
#include "support/http_client.h"

namespace zantel_lib::platform::http {
namespace {

using shell::testing::RawConnection;
using testing::TestServer;

// Answers each request with what reached it: the request line, each field as "name=value", the body.
class Describing final : public Handler {
 public:
  std::optional<Reply> check_head(const IncomingRequest&) override { return std::nullopt; }
  void handle(IncomingRequest request, std::shared_ptr<Exchange> exchange) override {
    std::string text = request.method + " " + request.target + "\n";
    for (const auto& [name, value] : request.headers) text += name + "=" + value + "\n";
    exchange->respond(Reply{200, "text/plain", text + "body=" + request.body, {}});
  }
};

std::string body_of(const std::string& answer) {
  const auto end = answer.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

// The handler gets the request as it was sent: its fields in order, in their own case, repeated ones
// each, values without the blanks around them, and a body however it was framed.
TEST(HttpServerHead, TheRequestReachesTheHandlerAsSent) {
  TestServer server(std::make_shared<Describing>());
  struct Case {
    const char* name;
    std::string request;
    std::string seen;
  };
  const Case cases[] = {
      {"fields",
       "POST /ipc/x%20y?a=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nx-lower: one\r\nX-Padded:   two  \r\n"
       "X-Twice: a\r\nX-Twice: b\r\nContent-Length: 2\r\n\r\n{}",
       "POST /ipc/x%20y?a=1\nHost=127.0.0.1\nx-lower=one\nX-Padded=two\nX-Twice=a\nX-Twice=b\n"
       "Content-Length=2\nbody={}"},
      {"chunked",
       "PUT / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n1\r\nc\r\n0\r\n\r\n",
       "PUT /\nHost=h\nTransfer-Encoding=chunked\nbody=abc"},
      {"an unknown method", "BREW /pot HTTP/1.1\r\nHost: h\r\n\r\n", "BREW /pot\nHost=h\nbody="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawConnection connection(server.port());
    ASSERT_TRUE(connection.send(c.request));
    EXPECT_EQ(body_of(connection.read_answer()), c.seen);
  }
}

// The request's own fields decide whether its connection stays open, whether the answer carries a body,
// and whether the client is told to send its body.
TEST(HttpServerHead, TheRequestsFieldsDecideHowItIsAnswered) {
  TestServer server(std::make_shared<Describing>());
  const std::string next = "GET /next HTTP/1.1\r\nHost: h\r\n\r\n";
  struct Case {
    const char* name;
    std::string request;
    bool kept;
  };
  const Case cases[] = {
      {"HTTP/1.1", "GET / HTTP/1.1\r\nHost: h\r\n\r\n", true},
      {"HTTP/1.1, close", "GET / HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n", false},
      {"HTTP/1.1, close among others", "GET / HTTP/1.1\r\nHost: h\r\nConnection: foo, Close\r\n\r\n", false},
      {"HTTP/1.0", "GET / HTTP/1.0\r\nHost: h\r\n\r\n", false},
      {"HTTP/1.0, keep-alive", "GET / HTTP/1.0\r\nHost: h\r\nConnection: keep-alive\r\n\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawConnection connection(server.port());
    ASSERT_TRUE(connection.send(c.request));
    EXPECT_TRUE(connection.read_answer().starts_with("HTTP/1.1 200 "));
    if (c.kept) {
      ASSERT_TRUE(connection.send(next));
      EXPECT_TRUE(body_of(connection.read_answer()).starts_with("GET /next\n"));
    } else {
      EXPECT_EQ(connection.read_some(1), 0u) << "the connection ended after the answer";
    }
  }

  RawConnection head(server.port());
  ASSERT_TRUE(head.send("HEAD / HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n"));
  const std::string answer = head.read_answer();  // all that came before the end
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 ")) << answer;
  const std::string described = "HEAD /\nHost=h\nConnection=close\nbody=";
  EXPECT_NE(answer.find("Content-Length: " + std::to_string(described.size()) + "\r\n"), std::string::npos)
      << "the length of the body a GET would get";
  EXPECT_TRUE(answer.ends_with("\r\n\r\n")) << "no body";

  RawConnection expecting(server.port());
  ASSERT_TRUE(
      expecting.send("POST / HTTP/1.1\r\nHost: h\r\nexpect: 100-Continue\r\nContent-Length: 2\r\n\r\n"));
  EXPECT_EQ(expecting.read_answer(), "HTTP/1.1 100 Continue\r\n\r\n");
  ASSERT_TRUE(expecting.send("{}"));
  EXPECT_TRUE(body_of(expecting.read_answer()).ends_with("body={}"));
}

}  // namespace
}  // namespace zantel_lib::platform::http
