/*
 * Serves MCP over HTTP in two steps: check_head judges a request by its headers alone, then handle
 * runs it. A POST without a session id can only create a session; later requests find theirs by id
 * in one table guarded by mutex_. Sessions end by DELETE, by idling, by eviction when the table is
 * full, or all at once. On each of these paths the stream is moved or copied out under the lock
 * and closed after it is released, because the callback set in open_stream locks the same mutex.
 */
#include "platform/mcp/streamable_http.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/mcp/message.h"
#include "platform/text/ascii.h"
#include "platform/uuid/uuid.h"

namespace zantel_lib::platform::mcp {

namespace {

constexpr std::string_view kEndpoint = "/mcp";
constexpr std::string_view kHealth = "/health";
constexpr std::string_view kSessionHeader = "Mcp-Session-Id";
constexpr std::string_view kVersionHeader = "MCP-Protocol-Version";
constexpr std::string_view kJson = "application/json";
// Error codes from the -32000 to -32099 range that JSON-RPC leaves to the server.
constexpr int kTransportError = -32000;
constexpr int kSessionNotFound = -32001;

// "application/json", with or without parameters.
bool is_json_type(std::optional<std::string_view> type) {
  // Checking the character after the prefix keeps longer type names out: "application/json;
  // charset=utf-8" leaves "; charset=utf-8" and passes, while "application/jsonp" leaves "p" and
  // fails.
  if (!type || !text::starts_with_ignoring_case(*type, kJson)) return false;
  const std::string_view rest = type->substr(kJson.size());
  return rest.empty() || rest.front() == ';' || rest.front() == ' ';
}

bool accepts_event_stream(std::optional<std::string_view> accept) {
  if (!accept) return false;
  // 17 is the length of "text/event-stream". Trying every offset finds the type anywhere in a
  // list: in "application/json, text/event-stream" it matches at 18. Adding to i rather than
  // subtracting from size() keeps a header shorter than 17 from wrapping around.
  for (std::size_t i = 0; i + 17 <= accept->size(); ++i) {
    if (text::starts_with_ignoring_case(accept->substr(i), "text/event-stream")) return true;
  }
  return false;
}

// A present Origin must name a loopback host: "http://localhost:3100", "http://[::1]".
bool loopback_origin(std::string_view origin) {
  const std::size_t scheme = origin.find("://");
  // An origin without a scheme, such as the literal "null" browsers send for opaque origins, is
  // refused here.
  if (scheme == std::string_view::npos) return false;
  return http::is_loopback_authority(origin.substr(scheme + 3));
}

// The id is null because these refusals are made without taking an id from the client's message.
http::Reply rpc_error(unsigned status, int code, std::string_view message) {
  const nlohmann::json body = {
      {"jsonrpc", "2.0"}, {"error", {{"code", code}, {"message", message}}}, {"id", nullptr}};
  return http::Reply{status, std::string(kJson), body.dump(), {}};
}

http::Reply json_answer(std::string text, const std::string& session) {
  return http::Reply{200, std::string(kJson), std::move(text), {{std::string(kSessionHeader), session}}};
}

// A batch array is not an object and so does not count as an initialize; the type checks let any
// parsed JSON be passed in.
bool is_initialize(const nlohmann::json& message) {
  if (!message.is_object()) return false;
  const auto method = message.find("method");
  return method != message.end() && method->is_string() && *method == "initialize";
}

bool supported_version(std::string_view version) {
  return std::ranges::find(kSupportedVersions, version) != kSupportedVersions.end();
}

// Copies the value, so the text no longer depends on the request it came from.
std::optional<std::string> header_text(const http::IncomingRequest& request, std::string_view name) {
  const auto value = request.header(name);
  return value ? std::optional<std::string>(std::string(*value)) : std::nullopt;
}

}  // namespace

StreamableHttpTransport::StreamableHttpTransport(SessionFactory factory, TransportOptions options)
    : factory_(std::move(factory)), options_(std::move(options)) {}

// Returns the refusal, or nullopt to let the request go on to handle. Host and Origin come first,
// so a foreign page gets 403 whatever path it asks for, /health included.
std::optional<http::Reply> StreamableHttpTransport::check_head(const http::IncomingRequest& head) {
  if (!http::is_loopback_authority(head.header("Host").value_or(""))) {
    return http::plain_response(403, "Forbidden: Host header is not allowed");
  }
  if (const auto origin = head.header("Origin"); origin && !loopback_origin(*origin)) {
    return http::plain_response(403, "Forbidden: Origin is not allowed");
  }
  const std::string_view path = head.path();
  if (path == kHealth) {
    if (head.method == "GET" || head.method == "HEAD") return std::nullopt;
    return http::plain_response(405, "Method Not Allowed");
  }
  if (path != kEndpoint) return http::plain_response(404, "Not Found");
  const bool post = head.method == "POST";
  if (!post && head.method != "GET" && head.method != "DELETE") {
    http::Reply refusal = http::plain_response(405, "Method Not Allowed");
    refusal.headers.emplace_back("Allow", "GET, POST, DELETE");
    return refusal;
  }
  if (post && !is_json_type(head.header("Content-Type"))) {
    return rpc_error(415, kTransportError, "Unsupported Media Type: Content-Type must be application/json");
  }
  const auto session = head.header(kSessionHeader);
  if (!session) {
    if (post) return std::nullopt;  // an initialize makes one
    return rpc_error(400, kTransportError, "Bad Request: Mcp-Session-Id header is required");
  }
  // The session may still end between this check and handle, so post and open_stream look it up
  // again.
  if (!has_session(std::string(*session))) return rpc_error(404, kSessionNotFound, "Session not found");
  if (head.method == "GET" && !accepts_event_stream(head.header("Accept"))) {
    return rpc_error(406, kTransportError, "Not Acceptable: Client must accept text/event-stream");
  }
  return std::nullopt;
}

// Relies on check_head having passed the same request: only then do GET and DELETE surely carry a
// session id, which is dereferenced below without a test, and is DELETE the only method left for
// the last branch.
void StreamableHttpTransport::handle(http::IncomingRequest request,
                                     std::shared_ptr<http::Exchange> exchange) {
  if (request.path() == kHealth) {
    exchange->respond(options_.health);
    return;
  }
  const auto session = header_text(request, kSessionHeader);
  if (request.method == "POST") {
    post(std::move(request), exchange);
  } else if (request.method == "GET") {
    open_stream(*session, request, exchange);
  } else {
    end_session(*session);
    exchange->respond(http::Reply{200, "", "", {}});
  }
}

void StreamableHttpTransport::post(http::IncomingRequest request,
                                   const std::shared_ptr<http::Exchange>& exchange) {
  const auto id = header_text(request, kSessionHeader);
  if (!id) {
    initialize(request, exchange);
    return;
  }
  // This is a copy of the session, and its shared handler stays alive while the message runs even
  // if another thread ends the session meanwhile. Touching it restarts the idle time from the
  // arrival of the request, not from its answer.
  auto session = find_session(*id, true);
  if (!session) {
    exchange->respond(rpc_error(404, kSessionNotFound, "Session not found"));
    return;
  }
  const auto requested = header_text(request, kVersionHeader);
  MessageOutcome outcome = handle_message(*session->handler, request.body, {session->version, requested});
  // No response means the message asked for none, so 202 with an empty body acknowledges it.
  if (!outcome.response) {
    exchange->respond(http::Reply{202, "", "", {{std::string(kSessionHeader), *id}}});
    return;
  }
  http::Reply answer = json_answer(std::move(*outcome.response), *id);
  // An unsupported version header changes only the status; the body stays what the core answered.
  if (requested && !supported_version(*requested)) answer.status = 400;
  exchange->respond(std::move(answer));
}

// Without a session only an initialize is taken; anything else is refused before it runs.
void StreamableHttpTransport::initialize(const http::IncomingRequest& request,
                                         const std::shared_ptr<http::Exchange>& exchange) {
  // With exceptions turned off, bad JSON gives a discarded value. That case passes the check below
  // on purpose, so that handle_message words the error.
  const nlohmann::json message = nlohmann::json::parse(request.body, nullptr, false);
  const auto requested = header_text(request, kVersionHeader);
  if (!message.is_discarded() && !is_initialize(message)) {
    exchange->respond(rpc_error(400, kTransportError, "Bad Request: Mcp-Session-Id header is required"));
    return;
  }
  auto handler = factory_();
  MessageOutcome outcome = handle_message(*handler, request.body, {std::nullopt, requested});
  // A negotiated version is the sign that the initialize succeeded; without one the new handler is
  // dropped on return.
  if (!outcome.negotiated_version) {
    // Not JSON, or an initialize the core refused: its error, and no session.
    exchange->respond(http::Reply{400, std::string(kJson), outcome.response.value_or(""), {}});
    return;
  }
  const std::string id = uuid::Uuid::new_v4().to_string();
  std::vector<std::shared_ptr<http::EventStream>> evicted;
  {
    std::lock_guard lock(mutex_);
    // Makes room before inserting, so the table never grows past the limit: with a limit of 1000
    // and 1000 sessions, the one with the oldest request goes, leaving 999, and the new one brings
    // it back to 1000.
    while (sessions_.size() >= options_.session_limit) {
      const auto oldest = std::ranges::min_element(sessions_, [](const auto& a, const auto& b) {
        return a.second.last_request < b.second.last_request;
      });
      if (oldest->second.stream) evicted.push_back(oldest->second.stream);
      sessions_.erase(oldest);
    }
    sessions_.emplace(id, Session{std::move(handler), outcome.negotiated_version, options_.now(), nullptr});
  }
  // Closed without the lock: were close to run the on_closed callback on this thread, the callback
  // would wait for a mutex this thread already holds.
  for (const auto& stream : evicted) stream->close();
  exchange->respond(json_answer(std::move(outcome.response).value_or(""), id));
}

void StreamableHttpTransport::open_stream(const std::string& id, const http::IncomingRequest& request,
                                          const std::shared_ptr<http::Exchange>& exchange) {
  std::shared_ptr<http::EventStream> replaced;
  std::shared_ptr<http::EventStream> stream;
  {
    // The lock is held from the lookup until the new stream is stored, so two GETs at once cannot
    // both find the slot empty and both open a stream.
    std::lock_guard lock(mutex_);
    const auto it = sessions_.find(id);
    if (it == sessions_.end()) {
      exchange->respond(rpc_error(404, kSessionNotFound, "Session not found"));
      return;
    }
    if (it->second.stream) {
      // A client that resumes after losing its stream gets a fresh one; a second stream is refused.
      if (!request.header("Last-Event-ID")) {
        exchange->respond(
            rpc_error(409, kTransportError, "Conflict: Only one SSE stream is allowed per session"));
        return;
      }
      // Only taken out here; the old stream is closed once the lock is released.
      replaced = std::move(it->second.stream);
    }
    http::Reply head{
        200, "text/event-stream", "", {{"Cache-Control", "no-cache"}, {std::string(kSessionHeader), id}}};
    stream = exchange->open_stream(std::move(head));
    it->second.stream = stream;
  }
  if (replaced) replaced->close();
  // Outside the lock: a stream that already ended calls back at once.
  stream->on_closed([this, id, weak = std::weak_ptr<http::EventStream>(stream)] {
    std::lock_guard closed_lock(mutex_);
    const auto found = sessions_.find(id);
    if (found != sessions_.end() && found->second.stream == weak.lock()) found->second.stream.reset();
  });
}

// An unknown id is no error: the session may have ended since check_head, and the DELETE is still
// answered with 200.
void StreamableHttpTransport::end_session(const std::string& id) {
  std::shared_ptr<http::EventStream> stream;
  {
    std::lock_guard lock(mutex_);
    const auto it = sessions_.find(id);
    if (it == sessions_.end()) return;
    stream = std::move(it->second.stream);
    sessions_.erase(it);
  }
  if (stream) stream->close();
}

std::optional<StreamableHttpTransport::Session> StreamableHttpTransport::find_session(const std::string& id,
                                                                                      bool touch) {
  std::shared_ptr<http::EventStream> expired;
  {
    std::lock_guard lock(mutex_);
    const auto it = sessions_.find(id);
    if (it == sessions_.end()) return std::nullopt;
    const auto now = options_.now();
    // The limit itself still counts as live: with the default of 300000 ms, a session idle for
    // exactly 300000 ms is kept and one idle for 300001 ms is ended.
    if (now - it->second.last_request <= options_.session_idle) {
      if (touch) it->second.last_request = now;
      return it->second;
    }
    expired = std::move(it->second.stream);
    sessions_.erase(it);
  }
  if (expired) expired->close();
  return std::nullopt;
}

// Does not touch the session, so a request refused later in check_head does not prolong it. An
// expired one is still removed on the way.
bool StreamableHttpTransport::has_session(const std::string& id) {
  return find_session(id, false).has_value();
}

void StreamableHttpTransport::end_idle_sessions() {
  std::vector<std::shared_ptr<http::EventStream>> streams;
  {
    std::lock_guard lock(mutex_);
    const auto now = options_.now();
    // Uses the same limit as find_session. The stream is moved out before the entry is erased,
    // since it has to outlive the entry to be closed below.
    std::erase_if(sessions_, [&](auto& entry) {
      if (now - entry.second.last_request <= options_.session_idle) return false;
      if (entry.second.stream) streams.push_back(std::move(entry.second.stream));
      return true;
    });
  }
  for (const auto& stream : streams) stream->close();
}

void StreamableHttpTransport::end_all_sessions() {
  std::vector<std::shared_ptr<http::EventStream>> streams;
  {
    std::lock_guard lock(mutex_);
    for (auto& [id, session] : sessions_) {
      if (session.stream) streams.push_back(std::move(session.stream));
    }
    sessions_.clear();
  }
  for (const auto& stream : streams) stream->close();
}

// Counts table entries, including sessions past their idle time that no lookup or sweep has
// removed yet.
std::size_t StreamableHttpTransport::session_count() const {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

}  // namespace zantel_lib::platform::mcp
