// The bridge facing a hostile local process: refusals judged from the head before the body is read,
// the standard answers of the size caps, and connections that do nothing. Raw sockets, so nothing is tidied
// on the way.
#include <fmt/format.h>

#include <chrono>
#include <memory>
#include <string_view>
#include <vector>

#include "web_bridge_fixture.h"

namespace zantel_lib::platform::shell {

namespace {

using testing::http_request;
using testing::RawConnection;
using testing::send_until_answered;

constexpr std::size_t kHugeBody = 300u << 20;
constexpr std::size_t kBodyLimit = 64u << 20;

TEST_F(WebBridgeTest, RefusedRequestsAreAnsweredFromTheHeadWithoutReadingTheirBody) {
  struct Case {
    std::string name;
    std::string headers;
    unsigned status;
  };
  const std::string own = own_host();
  const Case cases[] = {
      {"foreign host", "Host: attacker.example\r\nX-Zantel-Token: " + std::string(kToken), 403},
      {"foreign origin",
       fmt::format("Host: {}\r\nOrigin: http://attacker.example\r\nX-Zantel-Token: {}", own, kToken), 403},
      {"no token", "Host: " + own, 401},
      {"wrong token", fmt::format("Host: {}\r\nX-Zantel-Token: {}", own, std::string(32, '0')), 403},
  };
  for (const bool chunked : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name + (chunked ? " (chunked)" : ""));
      const std::string length =
          chunked ? "Transfer-Encoding: chunked" : fmt::format("Content-Length: {}", kHugeBody);
      const std::size_t before = testing::resident_bytes();
      const std::string head = fmt::format("POST /ipc/add HTTP/1.1\r\n{}\r\n{}\r\n\r\n", c.headers, length);
      EXPECT_EQ(send_until_answered(port(), head, kHugeBody), c.status);
      // The body never reaches memory: far less than one percent of it stays.
      EXPECT_LT(testing::resident_bytes(), before + (8u << 20));
    }
  }
  EXPECT_EQ(http_request(port(), "POST", "/ipc/add", with_token(), R"({"a":1,"b":2})").body, "3");
}

TEST_F(WebBridgeTest, SizeCapsAndDuplicateHeadersGetTheirStandardAnswers) {
  const std::string own = own_host();
  const std::string token = "X-Zantel-Token: " + std::string(kToken);
  std::string many_headers;
  for (int i = 0; i < 120; ++i) many_headers += fmt::format("X-Filler-{}: {}\r\n", i, i);
  struct Case {
    std::string name;
    std::string head;
    std::size_t body_bytes;
    unsigned status;
  };
  const Case cases[] = {
      {"body just over the cap",
       fmt::format("POST /ipc/add HTTP/1.1\r\nHost: {}\r\n{}\r\nContent-Length: {}\r\n\r\n", own, token,
                   kBodyLimit + 1),
       0, 413},
      {"chunked body over the cap",
       fmt::format("POST /ipc/add HTTP/1.1\r\nHost: {}\r\n{}\r\nTransfer-Encoding: chunked\r\n\r\n{:x}\r\n",
                   own, token, kBodyLimit + (1u << 20)),
       kBodyLimit + (1u << 20), 413},
      {"one huge header",
       fmt::format("GET / HTTP/1.1\r\nHost: {}\r\nX-Big: {}\r\n\r\n", own, std::string(20000, 'a')), 0, 431},
      {"too many headers", fmt::format("GET / HTTP/1.1\r\nHost: {}\r\n{}\r\n", own, many_headers), 0, 431},
      {"two Host headers", fmt::format("GET / HTTP/1.1\r\nHost: {}\r\nHost: attacker.example\r\n\r\n", own),
       0, 400},
      {"two Origin headers",
       fmt::format(
           "GET / HTTP/1.1\r\nHost: {0}\r\nOrigin: http://{0}\r\nOrigin: http://attacker.example\r\n\r\n",
           own),
       0, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(send_until_answered(port(), c.head, c.body_bytes), c.status);
  }
  // A body at the cap is still a legitimate argument: a backup document to import is this large.
  const std::string big = R"({"a":1,"b":2,"pad":")" + std::string(kBodyLimit - 40, 'x') + "\"}";
  EXPECT_EQ(http_request(port(), "POST", "/ipc/add", with_token(), big).body, "3");
}

// Connections that do nothing hold no place anyone needs: silent ones and kept-alive ones give way to a
// new one, and event streams have a limit of their own.
TEST_F(WebBridgeTest, ConnectionsThatDoNothingGiveWayAndStreamsHaveALimitOfTheirOwn) {
  constexpr std::size_t kStreamLimit = 256;
  std::vector<std::unique_ptr<RawConnection>> silent;
  for (int i = 0; i < 100; ++i) silent.push_back(std::make_unique<RawConnection>(port()));
  std::vector<std::unique_ptr<RawConnection>> kept;
  for (int i = 0; i < 64; ++i) {
    kept.push_back(std::make_unique<RawConnection>(port()));
    ASSERT_TRUE(kept.back()->send(fmt::format("GET / HTTP/1.1\r\nHost: {}\r\n\r\n", own_host())));
    ASSERT_EQ(kept.back()->read_status(), 200u);
  }
  EXPECT_EQ(http_request(port(), "POST", "/ipc/add", with_token(), R"({"a":1,"b":2})").body, "3");

  const std::string events = fmt::format("/ipc/events?token={}", kToken);
  std::vector<std::unique_ptr<testing::EventStreamClient>> streams;
  for (std::size_t i = 0; i < kStreamLimit; ++i) {
    streams.push_back(std::make_unique<testing::EventStreamClient>(port(), events));
    ASSERT_EQ(streams.back()->status(), 200u) << i;
  }
  EXPECT_EQ(testing::EventStreamClient(port(), events).status(), 503u);
  EXPECT_EQ(http_request(port(), "POST", "/ipc/announce", with_token(), "{}").status, 200u);
  for (auto& stream : streams) {
    const auto event = stream->next();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->name, "db://changed");
  }
}

// A bridge whose head time is short, so that a test sees a head that does not come end its connection
// without waiting the program's 5 s.
class WebBridgeShortHeadTest : public WebBridgeTest {
 protected:
  static constexpr std::chrono::milliseconds kHeadTime{300};
  WebBridgeShortHeadTest() { options_.head_time = kHeadTime; }
};

TEST_F(WebBridgeShortHeadTest, AConnectionWhoseHeadDoesNotComeIsClosedAtTheHeadTime) {
  const std::string part = fmt::format("GET / HTTP/1.1\r\nHost: {}\r\n", own_host());
  for (const std::string_view sent : {std::string_view(), std::string_view(part)}) {
    SCOPED_TRACE(::testing::Message() << "sent: " << sent.size() << " bytes");
    const auto started = std::chrono::steady_clock::now();
    RawConnection late(port());
    if (!sent.empty()) {
      ASSERT_TRUE(late.send(sent));
    }
    ASSERT_TRUE(late.readable(20'000));
    EXPECT_EQ(late.read_status(), 0u);  // closed without an answer
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, kHeadTime);
    // The bridge's own head time, not the program's 5 s nor the 30 s request time.
    EXPECT_LT(waited, std::chrono::seconds(5));
  }
  // A head that comes in time is answered.
  RawConnection prompt(port());
  ASSERT_TRUE(prompt.send(part + "\r\n"));
  EXPECT_EQ(prompt.read_status(), 200u);
}

}  // namespace
}  // namespace zantel_lib::platform::shell
