#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/http/http_server.h"
#include "platform/runtime/runtime.h"
#include "support/http_client.h"

namespace zantel_lib::platform::http {
namespace {

using shell::testing::RawConnection;

class Accepting final : public Handler {
 public:
  std::optional<Reply> check_head(const IncomingRequest&) override { return std::nullopt; }
  void handle(IncomingRequest request, std::shared_ptr<Exchange> exchange) override {
    exchange->respond(plain_response(200, std::to_string(request.body.size())));
  }
};

// A body is read for as long as it keeps coming, however long it takes in all; one that stops ends
// its request once the request time passed without a byte.
TEST(HttpServerBody, ABodyThatKeepsComingIsReadPastTheRequestTimeAndOneThatStopsEnds) {
  using namespace std::chrono_literals;
  auto runtime = runtime::Runtime::create("http-body-test", 1);
  ASSERT_TRUE(runtime);
  ServerOptions options;
  options.name = "test server";
  options.log_target = "test";
  options.request_timeout = 2s;
  auto server = HttpServer::start(**runtime, std::move(options), std::make_shared<Accepting>());
  ASSERT_TRUE(server) << server.error().message();
  const std::uint16_t port = (*server)->port();
  const std::string head = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 12\r\n\r\n";

  RawConnection trickling(port);
  ASSERT_TRUE(trickling.send(head));
  for (int i = 0; i < 12; ++i) {  // 3 s in all, a byte every quarter of a second
    std::this_thread::sleep_for(250ms);
    ASSERT_TRUE(trickling.send("x")) << "cut after " << i << " bytes";
  }
  EXPECT_EQ(trickling.read_status(), 200u);

  RawConnection stalled(port);
  ASSERT_TRUE(stalled.send(head + "x"));
  EXPECT_EQ(stalled.read_status(), 0u) << "ended without an answer";

  server->reset();
  (*runtime)->shutdown(5s);
}

}  // namespace
}  // namespace zantel_lib::platform::http
