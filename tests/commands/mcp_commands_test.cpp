// The MCP server commands keep to the port the user chose: start listens on it, the status and its URL
// report it, and a restart or a sandbox switch keeps it.
#include "commands/mcp_commands.h"

#include <gtest/gtest.h>

#include "commands/command_fixture.h"
#include "commands/sandbox_commands.h"
#include "support/held_port.h"
#include "support/http_client.h"

namespace zantel_lib::commands::mcp_commands {
namespace {

using nlohmann::json;
using platform::shell::testing::http_request;
using zantel_test::HeldPort;

class McpCommandsTest : public zantel_test::CommandTest {
 protected:
  McpCommandsTest() {
    app().manage<McpService>();
    free_.release();
  }
  ~McpCommandsTest() override { (void)service().stop(); }
  McpService& service() const { return app().state<McpService>(); }
  AppState& state() const { return app().state<AppState>(); }
  json status() { return value(get_mcp_status(service())); }

  HeldPort free_;
};

TEST_F(McpCommandsTest, TheServerListensOnTheRequestedPortThroughRestartsAndSandboxSwitches) {
  EXPECT_EQ(status()["port"], 3100);
  EXPECT_EQ(status()["url"], json(nullptr));

  const std::uint16_t port = free_.port();
  const std::string url = fmt::format("http://127.0.0.1:{}/mcp", port);
  EXPECT_EQ(value(start_mcp_server(app(), service(), state(), port, false)), json(url));
  EXPECT_EQ(http_request(port, "GET", "/health").status, 200u);
  EXPECT_EQ(status()["port"], port);
  EXPECT_EQ(status()["url"], json(url));

  EXPECT_EQ(value(restart_mcp_server(app(), service(), state(), true)), json(url));
  EXPECT_EQ(status()["allow_write"], true);
  EXPECT_EQ(value(sandbox_commands::enable_sandbox_mode(app(), state(), "en")), json(nullptr));
  EXPECT_EQ(status()["url"], json(url));
  EXPECT_EQ(status()["allow_write"], true);
  EXPECT_EQ(http_request(port, "GET", "/health").status, 200u);

  EXPECT_EQ(value(stop_mcp_server(service())), json(nullptr));
  EXPECT_EQ(status()["running"], false);
  EXPECT_EQ(status()["port"], port);
  // A restart of a stopped server starts it on the port of the last run.
  EXPECT_EQ(value(restart_mcp_server(app(), service(), state(), false)), json(url));
  EXPECT_EQ(value(stop_mcp_server(service())), json(nullptr));

  HeldPort taken;
  const auto refused = start_mcp_server(app(), service(), state(), taken.port(), false);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            fmt::format("Failed to bind 127.0.0.1:{}: Address already in use", taken.port()));
  EXPECT_EQ(status()["running"], false);
}

}  // namespace
}  // namespace zantel_lib::commands::mcp_commands
