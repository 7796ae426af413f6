// The local MCP server as managed state: start binds 127.0.0.1:<port> and serves the MCP endpoint on a
// runtime of its own (two workers, watched as "mcp"), stop ends it and frees the port. One per run.
// start, stop and restart from any thread but the MCP runtime's own; each holds the one lock from end
// to end, so the flags and the server change together. The flags are read without waiting.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/error/error.h"
#include "platform/events/event_sink.h"
#include "platform/http/http_server.h"

namespace zantel_lib::service::mcp_service {

inline constexpr std::uint16_t kDefaultPort = 3100;

// "http://127.0.0.1:{port}/mcp"
std::string server_url(std::uint16_t port);

// The answer of GET and HEAD /health.
platform::http::Reply health();

class McpService {
 public:
  McpService();
  // A running server is stopped cleanly; the failure of a stop is ignored.
  ~McpService();
  McpService(const McpService&) = delete;
  McpService& operator=(const McpService&) = delete;

  // Probes the database, builds the runtime, binds 127.0.0.1:<port> and serves; the server URL, or the
  // first failure with nothing of the run left behind. Writes announce "db://changed" through `changes`
  // (none when null).
  platform::Result<std::string> start(const std::filesystem::path& db_path, std::uint16_t port,
                                      bool allow_write,
                                      std::shared_ptr<const platform::events::EventSink> changes);
  // Ends sessions and streams, lets answers in flight finish (about 3 s at most), closes the rest,
  // frees the port and shuts the runtime down.
  platform::Result<void> stop();
  // Stops the running server, if any, and starts on `db_path` on the port of the last run, as one step;
  // a failed stop ends it with that failure.
  platform::Result<std::string> restart(const std::filesystem::path& db_path, bool allow_write,
                                        std::shared_ptr<const platform::events::EventSink> changes);
  // Moves a running server to `db_path` with its port and write flag, as one step; nothing when no
  // server runs.
  std::optional<platform::Result<std::string>> move_running(
      const std::filesystem::path& db_path, std::shared_ptr<const platform::events::EventSink> changes);

  // The port of the current run, or of the last one (3100 before any).
  std::uint16_t port() const { return port_.load(); }
  bool running() const { return running_.load(); }
  bool allow_write() const { return allow_write_.load(); }

  struct Run;

 private:
  // With mutex_ held.
  platform::Result<std::string> start_locked(const std::filesystem::path& db_path, std::uint16_t port,
                                             bool allow_write,
                                             std::shared_ptr<const platform::events::EventSink> changes);
  platform::Result<void> stop_locked();
  template <class Step>
  auto locked(Step step);

  // Written only with mutex_ held, read without it.
  std::atomic<std::uint16_t> port_{kDefaultPort};
  std::atomic<bool> running_{false};
  std::atomic<bool> allow_write_{false};
  std::mutex mutex_;  // over every start and stop as a whole, and over run_
  bool poisoned_ = false;
  std::unique_ptr<Run> run_;
};

}  // namespace zantel_lib::service::mcp_service
