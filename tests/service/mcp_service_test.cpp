/*
 * Runs the MCP server on a loopback port and checks its life cycle from outside, with HTTP
 * requests and raw connections, next to what running() and allow_write() report. The fixture
 * supplies a database, a port that was just given up and a log capture, and the tests take one
 * service through failed starts, a start, a stop and a start again. A refused call must leave the
 * earlier state as it was, and after a stop the port must no longer accept connections. The last
 * test makes these calls from several threads at once.
 */
#include "service/mcp_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "infra/db/db.h"
#include "platform/log/log_capture.h"
#include "support/held_port.h"
#include "support/http_client.h"
#include "support/temp_dir.h"

namespace zantel_lib::service::mcp_service {
namespace {

using platform::shell::testing::http_request;
using platform::shell::testing::RawConnection;
using zantel_test::HeldPort;

// Linux lists one entry per thread of the process in this directory. exists() adds 1 or 0, so a
// thread that ends between the listing and the check is not counted.
std::size_t thread_count() {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) count += entry.exists();
  return count;
}

// Members are built in the order declared, so dir_ comes before db_, whose path lies in it.
// service_ is last and is therefore destroyed first, while the directory and the log capture still
// exist.
class McpServiceTest : public ::testing::Test {
 protected:
  McpServiceTest() {
    free_.release();  // a port nobody listens on now
    // EXPECT is used because an ASSERT returns from its function, which GoogleTest does not
    // support in a constructor.
    EXPECT_TRUE(infra::db::init_db(db_));
  }
  std::filesystem::path file(const std::string& name, std::string_view content) {
    const auto path = dir_.path() / name;
    // The unnamed stream closes at the end of this statement, so the content is written before the
    // path is returned.
    std::ofstream(path) << content;
    return path;
  }

  platform::log::Capture log_;
  zantel_test::TempDir dir_;
  std::filesystem::path db_ = dir_.path() / "zantel.db";
  HeldPort free_;
  McpService service_;
};

TEST_F(McpServiceTest, EachStartFailureLeavesTheServiceStoppedWithNothingBehind) {
  const auto missing = dir_.path() / "missing.db";
  // Never released in this test, so binding its port has to fail.
  HeldPort taken;
  std::thread([] {}).join();  // a sanitizer's runtime starts a thread of its own with the process's first
  const std::size_t threads_before = thread_count();
  struct Case {
    std::string name;
    std::uint16_t port;
    std::filesystem::path path;
    std::string error;
  };
  // The cases fail at successive steps: finding the file, reading the schema, binding the port.
  // The text file must have content, because SQLite takes an empty file for an empty database.
  const Case cases[] = {
      {"missing file", free_.port(), missing, "Database file not found: " + missing.string()},
      {"not a database", free_.port(), file("text.db", std::string(4096, 'x')),
       "Database schema check failed: file is not a database"},
      {"port held elsewhere", taken.port(), db_,
       fmt::format("Failed to bind 127.0.0.1:{}: Address already in use", taken.port())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Write access is asked for each time, so allow_write() being false shows that a failed start
    // does not keep the flag. A service left half started would answer the next case with "already
    // running".
    const auto started = service_.start(c.path, c.port, true, nullptr);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().message(), c.error);
    EXPECT_FALSE(service_.running());
    EXPECT_FALSE(service_.allow_write());
  }
  EXPECT_EQ(thread_count(), threads_before);  // the runtime of the failed bind is gone
  EXPECT_FALSE(log_.contains("MCP Server started"));
}

TEST_F(McpServiceTest, ADatabaseWithoutAssetsStartsAndAnswersHealth) {
  // Zero bytes are a valid SQLite database without tables, so the schema check has to accept a
  // missing assets table.
  const auto empty = file("empty.db", "");
  const auto url = service_.start(empty, free_.port(), false, nullptr);
  ASSERT_TRUE(url) << url.error().message();
  EXPECT_EQ(*url, fmt::format("http://127.0.0.1:{}/mcp", free_.port()));
  EXPECT_TRUE(service_.running());
  EXPECT_TRUE(log_.contains(fmt::format("MCP Server started at {} (allow_write: false)", *url)));

  // Asks for another database and for write access; the refusal must change neither the running
  // server nor its flag.
  const auto again = service_.start(db_, free_.port(), true, nullptr);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message(), fmt::format("MCP server is already running on port {}", free_.port()));
  EXPECT_FALSE(service_.allow_write());

  const auto health = http_request(free_.port(), "GET", "/health");
  EXPECT_EQ(health.status, 200u);
  EXPECT_EQ(health.content_type, "application/json");
  EXPECT_EQ(health.body, R"({"service":"zantel-mcp","status":"ok","version":"0.2.0"})");
  EXPECT_EQ(http_request(free_.port(), "HEAD", "/health").status, 200u);
}

TEST_F(McpServiceTest, StopEndsStreamsFreesThePortAndAStartRightAfterBindsIt) {
  ASSERT_TRUE(service_.start(db_, free_.port(), true, nullptr));
  EXPECT_TRUE(service_.allow_write());
  const auto initialized = http_request(
      free_.port(), "POST", "/mcp", {{"Content-Type", "application/json"}},
      R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})");
  // The event stream below is opened with this session id, and the id is tried again after the
  // restart.
  const std::string session = initialized.header("Mcp-Session-Id");
  ASSERT_FALSE(session.empty()) << initialized.body;
  RawConnection stream(free_.port());
  ASSERT_TRUE(stream.send(
      "GET /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\nMcp-Session-Id: " + session +
      "\r\n\r\n"));
  ASSERT_EQ(stream.read_status(), 200u);
  // Connects and sends nothing, so stop() must also close a connection that has no request to
  // finish.
  RawConnection idle(free_.port());

  ASSERT_TRUE(service_.stop());
  EXPECT_FALSE(service_.running());
  EXPECT_FALSE(service_.allow_write());
  EXPECT_TRUE(log_.contains("MCP Server stopped"));
  EXPECT_EQ(stream.read_status(), 0u);  // the stream ended
  EXPECT_EQ(idle.read_status(), 0u);
  // A refused connection shows that the listening socket is closed too, not just the connections
  // it had accepted.
  EXPECT_FALSE(RawConnection(free_.port()).connected());

  const auto stopped_again = service_.stop();
  ASSERT_FALSE(stopped_again);
  EXPECT_EQ(stopped_again.error().message(), "MCP server is not running");

  ASSERT_TRUE(service_.start(db_, free_.port(), false, nullptr));  // no TIME_WAIT in the way
  const auto old_session = http_request(free_.port(), "POST", "/mcp",
                                        {{"Content-Type", "application/json"}, {"Mcp-Session-Id", session}},
                                        R"({"jsonrpc":"2.0","id":2,"method":"ping"})");
  // Sessions end with the server that issued them: the id from before the stop is unknown to the
  // new one.
  EXPECT_EQ(old_session.status, 404u);
  EXPECT_FALSE(service_.allow_write());
}

// Overlapping starts, stops and restarts, round after round: whatever their order, the status then
// tells whether the port answers, and a stop closes it.
TEST_F(McpServiceTest, OverlappingCallsLeaveTheStatusTruthfulAndAStopClosesThePort) {
  constexpr int kRounds = 30;
  constexpr int kCallers = 6;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::thread> callers;
    for (int caller = 0; caller < kCallers; ++caller) {
      // The seed is computed when the thread is created, since the loop goes on changing caller.
      // Fixed seeds repeat each thread's choice of calls from run to run, while the way the calls
      // overlap still varies.
      callers.emplace_back([this, seed = round * kCallers + caller] {
        std::minstd_rand pick(static_cast<unsigned>(seed));
        for (int call = 0; call < 3; ++call) {
          switch (pick() % 3) {
            // Results are dropped because a refusal is a normal outcome here, such as a start
            // while running or a stop while stopped.
            case 0:
              (void)service_.start(db_, free_.port(), true, nullptr);
              break;
            case 1:
              (void)service_.stop();
              break;
            default:
              (void)service_.restart(db_, true, nullptr);
              break;
          }
        }
      });
    }
    for (auto& caller : callers) caller.join();
    // Checked after all callers have joined, when no call can still change the state between the
    // two readings.
    ASSERT_EQ(RawConnection(free_.port()).connected(), service_.running());
    // stop() reports an error on a stopped service, so it is called only if the round ended with a
    // running one. Each round then begins stopped.
    if (service_.running()) {
      ASSERT_TRUE(service_.stop());
    }
    ASSERT_FALSE(RawConnection(free_.port()).connected());
    ASSERT_FALSE(service_.allow_write());
  }
}

}  // namespace
}  // namespace zantel_lib::service::mcp_service
