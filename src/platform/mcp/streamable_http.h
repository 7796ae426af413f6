// The streamable-HTTP transport of the MCP endpoint, on the shared HTTP server: POST /mcp carries one
// JSON-RPC message and gets its answer as application/json (202 for a notification or a client's
// response), GET /mcp opens the session's one event stream, DELETE /mcp ends the session, and
// /health answers a fixed response. Sessions are made by initialize, named by "Mcp-Session-Id" and
// kept per run. Called on the server's workers; the session table is guarded, so any thread.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/http/http_server.h"
#include "platform/mcp/server_handler.h"

namespace zantel_lib::platform::mcp {

// Makes the handler of a new session; called once per initialize, any number of times.
using SessionFactory = std::function<std::shared_ptr<const ServerHandler>()>;

struct TransportOptions {
  http::Reply health;  // the answer of GET and HEAD /health
  std::chrono::milliseconds session_idle{300'000};
  // What the idle time is measured by; a test passes one it moves itself.
  std::function<std::chrono::steady_clock::time_point()> now = std::chrono::steady_clock::now;
  std::size_t session_limit = 1000;  // a new session beyond it ends the longest idle one
};

class StreamableHttpTransport final : public http::Handler {
 public:
  StreamableHttpTransport(SessionFactory factory, TransportOptions options);

  std::optional<http::Reply> check_head(const http::IncomingRequest& head) override;
  void handle(http::IncomingRequest request, std::shared_ptr<http::Exchange> exchange) override;

  // Ends the sessions without a request for longer than the idle time, with their streams.
  void end_idle_sessions();
  // Ends every session and its stream: the server is stopping.
  void end_all_sessions();
  std::size_t session_count() const;

 private:
  struct Session {
    std::shared_ptr<const ServerHandler> handler;
    std::optional<std::string> version;
    std::chrono::steady_clock::time_point last_request;
    std::shared_ptr<http::EventStream> stream;
  };

  void post(http::IncomingRequest request, const std::shared_ptr<http::Exchange>& exchange);
  void initialize(const http::IncomingRequest& request, const std::shared_ptr<http::Exchange>& exchange);
  void open_stream(const std::string& id, const http::IncomingRequest& request,
                   const std::shared_ptr<http::Exchange>& exchange);
  void end_session(const std::string& id);
  // The live session of that id (touched), or none; an idle one found here is ended.
  std::optional<Session> find_session(const std::string& id, bool touch);
  bool has_session(const std::string& id);

  const SessionFactory factory_;
  const TransportOptions options_;
  mutable std::mutex mutex_;
  std::map<std::string, Session, std::less<>> sessions_;
};

}  // namespace zantel_lib::platform::mcp
