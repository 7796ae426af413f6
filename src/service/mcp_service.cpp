/*
 * Runs the MCP server's life cycle: each public operation takes one lock through locked() and then
 * works through start_locked and stop_locked. A start probes the database, builds a runtime,
 * transport and HTTP server into a Run, and publishes it only when all of them stand. A stop takes
 * the same parts down in the opposite direction within a time budget. Restart and move join a stop
 * and a start under a single lock, so no other call can slip in between.
 */
#include "service/mcp_service.h"

#include <fmt/format.h>

#include "platform/log/log.h"
#include "platform/mcp/streamable_http.h"
#include "platform/runtime/runtime.h"
#include "service/async_guard.h"
#include "service/change_events.h"
#include "service/exchange_rate_provider.h"
#include "service/mcp/db/connection.h"
#include "service/mcp/handler/mcp_handler.h"
#include "service/mcp/server_state.h"

namespace zantel_lib::service::mcp_service {

namespace {

namespace http = platform::http;
using platform::fail;
using platform::Result;
using platform::runtime::Runtime;

constexpr std::string_view kTarget = "zantel_lib::service::mcp_service";
constexpr std::string_view kProbe = "SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name='assets'";
constexpr std::string_view kPoisoned = "poisoned lock: another task failed inside";
constexpr std::size_t kWorkers = 2;
constexpr std::size_t kBodyLimit = 4'194'304;
constexpr auto kKeepAlive = std::chrono::seconds(15);
// Shorter than kStopLimit by 500 ms, so the wait in stop_locked outlasts the grace given to the
// server.
constexpr auto kStopGrace = std::chrono::milliseconds(2500);
constexpr auto kStopLimit = std::chrono::milliseconds(3000);
constexpr auto kRuntimeEnd = std::chrono::milliseconds(500);
constexpr auto kSweepPeriod = std::chrono::seconds(30);

// Column 0 of the probe's one row; only whether it could be read matters.
Result<std::int64_t> query_assets_table_count(infra::db::Statement& statement) {
  auto row = statement.step();
  if (!row) return std::unexpected(row.error());
  if (!*row) return fail("the schema probe returned no row");
  return statement.row().get_int64(0);
}

// Opens the database the way a request would and reads its schema, so an unusable file fails the
// start before a runtime or port exists. COUNT(*) gives a row even with no match, so a count of 0
// passes too.
Result<void> probe_database(const mcp::McpServerState& state) {
  auto lease = mcp::db::open_connection(state);
  if (!lease) return std::unexpected(lease.error());
  auto statement = (*lease)->prepare(kProbe);
  // A failed prepare and a failed read are folded into one result, so both get the same message
  // prefix.
  Result<std::int64_t> count = statement ? query_assets_table_count(*statement)
                                         : Result<std::int64_t>(std::unexpected(statement.error()));
  if (!count) return fail(fmt::format("Database schema check failed: {}", count.error().message()));
  return {};
}

}  // namespace

// Member order matters: members are destroyed in reverse, so the server goes first, then the
// transport, and the runtime they work on last.
struct McpService::Run {
  std::unique_ptr<Runtime> runtime;
  std::shared_ptr<platform::mcp::StreamableHttpTransport> transport;
  std::unique_ptr<http::HttpServer> server;
};

std::string server_url(std::uint16_t port) {
  return fmt::format("http://127.0.0.1:{}/mcp", port);
}

http::Reply health() {
  return http::Reply{
      200, "application/json", R"({"service":"zantel-mcp","status":"ok","version":"0.2.0"})", {}};
}

McpService::McpService() = default;

McpService::~McpService() {
  (void)stop();
}

// Runs `step` with the lock held; a step that throws poisons the service for the rest of the run.
template <class Step>
auto McpService::locked(Step step) {
  using Outcome = decltype(step());
  // The mutex is not recursive, so a step must call start_locked or stop_locked; calling start()
  // or stop() from inside a step would lock it twice.
  std::lock_guard lock(mutex_);
  if (poisoned_) return Outcome(fail(std::string(kPoisoned)));
  try {
    return step();
  } catch (...) {
    // Nothing clears this flag, because a step that threw may have left the run half changed.
    // Later calls get the kPoisoned error, and the exception itself still reaches the first
    // caller.
    poisoned_ = true;
    throw;
  }
}

Result<std::string> McpService::start(const std::filesystem::path& db_path, std::uint16_t port,
                                      bool allow_write,
                                      std::shared_ptr<const platform::events::EventSink> changes) {
  return locked([&] { return start_locked(db_path, port, allow_write, std::move(changes)); });
}

Result<void> McpService::stop() {
  return locked([&] { return stop_locked(); });
}

Result<std::string> McpService::restart(const std::filesystem::path& db_path, bool allow_write,
                                        std::shared_ptr<const platform::events::EventSink> changes) {
  return locked([&]() -> Result<std::string> {
    if (run_) {
      if (auto stopped = stop_locked(); !stopped) return std::unexpected(stopped.error());
    }
    // stop_locked leaves port_ alone, so this is the port of the last run, or the default if
    // nothing has run yet.
    return start_locked(db_path, port_, allow_write, std::move(changes));
  });
}

// Three outcomes: none when no server runs, an error when the stop failed, and otherwise the
// result of the new start. If that start fails the old server is already gone, so nothing is
// running afterwards.
std::optional<Result<std::string>> McpService::move_running(
    const std::filesystem::path& db_path, std::shared_ptr<const platform::events::EventSink> changes) {
  std::optional<Result<std::string>> moved;
  auto outcome = locked([&]() -> Result<void> {
    if (!run_) return {};
    // Saved first because stop_locked resets the flag to false, which would turn a writable server
    // into a read-only one.
    const bool allow_write = allow_write_;
    if (auto stopped = stop_locked(); !stopped) return stopped;
    moved = start_locked(db_path, port_, allow_write, std::move(changes));
    return {};
  });
  if (!outcome) return Result<std::string>(std::unexpected(outcome.error()));
  return moved;
}

Result<std::string> McpService::start_locked(const std::filesystem::path& db_path, std::uint16_t port,
                                             bool allow_write,
                                             std::shared_ptr<const platform::events::EventSink> changes) {
  if (run_) return fail(fmt::format("MCP server is already running on port {}", port_.load()));
  auto state = std::make_shared<mcp::McpServerState>();
  state->db_path = db_path.string();
  state->allow_write = allow_write;
  // Without a sink notify_change stays an empty function, which is how the handlers can tell there
  // is no application to inform.
  if (changes)
    state->notify_change = [changes = std::move(changes)] {
      change_events::emit_db_changed(*changes, "mcp");
    };
  // The provider gives a double, but rates travel as text here, so it goes through Decimal; a
  // value Decimal refuses becomes an error instead of a rate.
  state->live_rate = [](const std::string& from, const std::string& to) -> Result<std::string> {
    auto rate = exchange_rate_provider::fetch_exchange_rate(from, to);
    if (!rate) return fwd(rate);
    auto exact = platform::Decimal::from_double(*rate);
    if (!exact) return fwd(exact);
    return exact->to_string();
  };
  if (auto probed = probe_database(*state); !probed) return std::unexpected(probed.error());

  auto run = std::make_unique<Run>();
  auto runtime = Runtime::create("mcp", kWorkers);
  if (!runtime)
    return fail(fmt::format("Failed to create the MCP async runtime: {}", runtime.error().message()));
  run->runtime = std::move(*runtime);
  async_guard::watch_runtime_lag(*run->runtime, "mcp");

  platform::mcp::TransportOptions transport_options;
  transport_options.health = health();
  // The factory captures the shared state, so each handler it makes sees the same database path
  // and write flag, and the state lives as long as the factory or a handler holds it.
  run->transport = std::make_shared<platform::mcp::StreamableHttpTransport>(
      [state] { return std::make_shared<const mcp::handler::McpHandler>(state); },
      std::move(transport_options));
  http::ServerOptions options;
  options.name = "MCP server";
  options.log_target = std::string(kTarget);
  options.port = port;
  options.body_limit = kBodyLimit;
  options.stream_keepalive = kKeepAlive;
  options.stop_grace = kStopGrace;
  auto server = http::HttpServer::start(*run->runtime, std::move(options), run->transport);
  if (!server) {
    // The runtime is already live at this point, so a failed bind, such as a port in use, has to
    // shut it down before returning.
    run->runtime->shutdown(kRuntimeEnd);
    return std::unexpected(server.error());
  }
  run->server = std::move(*server);
  // The periodic task holds its own reference to the transport, not to the Run, so the transport
  // can't vanish under a sweep.
  run->runtime->run_every(kSweepPeriod, [transport = run->transport] { transport->end_idle_sessions(); });
  const std::string url = server_url(run->server->port());
  platform::log::info(kTarget, "MCP Server listening on {}", url);

  // The port is read back from the server rather than taken from the argument. These members are
  // set only now, after the last step that returns an error, so a failed start leaves run_ empty
  // and the flags unchanged.
  port_ = run->server->port();
  run_ = std::move(run);
  running_ = true;
  allow_write_ = allow_write;
  platform::log::info(kTarget, "MCP Server started at {} (allow_write: {})", url, allow_write);
  return url;
}

Result<void> McpService::stop_locked() {
  if (!run_) return fail("MCP server is not running");
  // Waiting here on one of the runtime's own workers would wait for itself.
  if (Runtime::current() == run_->runtime.get())
    return fail("the MCP server cannot be stopped from its own worker");
  run_->transport->end_all_sessions();
  run_->server->begin_stop();
  const auto began = std::chrono::steady_clock::now();
  // The wait's outcome decides only this log line; a server still busy after kStopLimit is torn
  // down by the reset all the same.
  if (run_->server->wait_stopped(kStopLimit)) platform::log::info(kTarget, "MCP server stopped");
  run_->server.reset();
  const auto spent =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
  // The runtime gets what is left of the 3000 ms, but at least 500. After 200 ms spent it gets
  // 2800; after 2900 ms only 100 would remain, so it gets 500.
  run_->runtime->shutdown(std::max(kRuntimeEnd, kStopLimit - spent));
  run_.reset();
  running_ = false;
  allow_write_ = false;
  platform::log::info(kTarget, "MCP Server stopped");
  return {};
}

}  // namespace zantel_lib::service::mcp_service
