#include "platform/http/listener.h"

#include <gtest/gtest.h>

#include <string>

namespace zantel_lib::platform::http {
namespace {

TEST(ListenerTest, APortInUseIsRefusedWithTheSystemsReasonAndADroppedListenerFreesItsPort) {
  auto first = Listener::bind_loopback(0);
  ASSERT_TRUE(first) << first.error().message();
  const std::uint16_t port = first->port();
  ASSERT_NE(port, 0);

  const auto second = Listener::bind_loopback(port);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().message(),
            "Failed to bind 127.0.0.1:" + std::to_string(port) + ": Address already in use");

  // A listener moved from closes nothing: the port stays taken until the one that holds it goes.
  Listener holder = std::move(*first);
  EXPECT_FALSE(Listener::bind_loopback(port));
  { const Listener dropped = std::move(holder); }
  const auto again = Listener::bind_loopback(port);
  EXPECT_TRUE(again) << again.error().message();
}

}  // namespace
}  // namespace zantel_lib::platform::http
