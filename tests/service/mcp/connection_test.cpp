// The MCP server's connection: lent on the file the server was started on, never creating one.
#include "service/mcp/db/connection.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "infra/test_db.h"

namespace zantel_lib::service::mcp {
namespace {

TEST(OpenConnection, RefusesAMissingFileWithoutCreatingIt) {
  infra::test::TempDir dir;
  const auto path = (dir / "absent.db").string();
  auto opened = db::open_connection(McpServerState{path});
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().message(), "Database file not found: " + path);
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace zantel_lib::service::mcp
