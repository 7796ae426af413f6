/*
 * Answers the bridge's HTTP requests in two steps: check_head() judges the request head, and
 * handle() then picks the event stream, a command or an asset by path. A command becomes an
 * Invocation whose reply closure shares the exchange, so the answer can be given long after
 * handle() has returned. Commands that come before attach() are held under app_mutex_, which also
 * keeps their order. Open event streams have a mutex of their own, so broadcast() does not wait
 * for a delivery.
 */
#include "platform/shell/bridge/bridge_handler.h"

#include <nlohmann/json.hpp>

#include "platform/log/log.h"
#include "platform/shell/bridge/bridge_access.h"
#include "platform/shell/core/call_args.h"
#include "platform/shell/core/log_target.h"
#include "platform/shell/core/url_text.h"
#include "platform/text/ascii.h"

namespace zantel_lib::platform::shell {

namespace {

constexpr std::string_view kJson = "application/json";
constexpr std::string_view kText = "text/plain; charset=utf-8";
constexpr std::string_view kIpcPrefix = "/ipc/";
constexpr std::string_view kEventsPath = "/ipc/events";

// Bytes that are not valid UTF-8 come out as U+FFFD; with the library's default handler dump()
// would throw on them.
std::string json_string(std::string_view text) {
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The slash in the prefix matters: "/ipc" and "/ipc/x" count, while "/ipcx" is looked up as an
// asset.
bool is_ipc(std::string_view path) {
  return path == "/ipc" || path.starts_with(kIpcPrefix);
}

// The page's address can carry the token, so no-referrer keeps a browser from passing it on in
// Referer, and no-store keeps answers out of caches.
http::Reply answer(unsigned status, std::string_view type, std::string body) {
  return http::Reply{status,
                     std::string(type),
                     std::move(body),
                     {{"Cache-Control", "no-store"},
                      {"Referrer-Policy", "no-referrer"},
                      {"X-Content-Type-Options", "nosniff"}}};
}

http::Reply ipc_answer(unsigned status, std::string_view text) {
  return answer(status, kJson, json_string(text));
}

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  // Blank text has to leave here, because the length below is only meaningful when some other
  // character exists. For " br " first is 1 and the last is 2, which gives a length of 2.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A weight of zero ("q=0", "q=0.000") refuses the coding it follows.
bool refused(std::string_view parameters) {
  while (!parameters.empty()) {
    const auto end = parameters.find(';');
    const std::string_view parameter = trimmed(parameters.substr(0, end));
    // Advanced before the test below, so a parameter that is skipped cannot be met again and loop
    // forever.
    parameters = end == std::string_view::npos ? std::string_view() : parameters.substr(end + 1);
    if (!text::starts_with_ignoring_case(parameter, "q=")) continue;
    const std::string_view weight = parameter.substr(2);
    // "0" and "0.000" hold nothing but zeros and dots and so refuse; "0.5" has a 5 and does not.
    // An empty weight fails the first test and counts as accepted.
    return weight.starts_with('0') && weight.find_first_not_of("0.") == std::string_view::npos;
  }
  return false;
}

// Whether an Accept-Encoding value takes brotli: "br" with a weight above zero, or "*" when it does not
// name br.
bool accepts_brotli(std::optional<std::string_view> accept) {
  // Kept apart so that the order of the elements does not matter: "*;q=0, br" sets any to false
  // and named to true, and br is taken. With neither set, as for "gzip" or a missing header, the
  // result is false.
  std::optional<bool> named, any;
  for (std::string_view rest = accept.value_or(""); !rest.empty();) {
    const auto end = rest.find(',');
    const std::string_view element = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const auto semicolon = element.find(';');
    const std::string_view coding = trimmed(element.substr(0, semicolon));
    const bool taken = semicolon == std::string_view::npos || !refused(element.substr(semicolon + 1));
    // If br is listed twice, the later element decides.
    if (text::equals_ignoring_case(coding, "br")) named = taken;
    if (coding == "*") any = taken;
  }
  return named.value_or(any.value_or(false));
}

// The stored brotli stream as it is when the client takes brotli (a browser does), which spares the
// decoding; the file's bytes otherwise.
http::Reply asset_answer(const AssetTable& assets, std::string_view path,
                         std::optional<std::string_view> accept) {
  if (accepts_brotli(accept)) {
    const AssetEntry* entry = assets.resolve(path);
    if (entry == nullptr) return answer(404, kText, "asset not found");
    auto reply = answer(200, entry->mime, std::string(entry->data, entry->compressed_size));
    reply.headers.emplace_back("Content-Encoding", "br");
    // Both branches send Vary, since the same path has two representations that depend on this
    // request header.
    reply.headers.emplace_back("Vary", "Accept-Encoding");
    return reply;
  }
  auto asset = assets.serve(path);
  if (!asset) return answer(404, kText, "asset not found");
  auto reply = answer(200, asset->mime, std::move(asset->body));
  reply.headers.emplace_back("Vary", "Accept-Encoding");
  return reply;
}

}  // namespace

BridgeHandler::BridgeHandler(const AssetTable& assets, std::string token, std::uint16_t port)
    : assets_(assets), token_(std::move(token)), port_(port) {}

void BridgeHandler::attach(AppHandle app) {
  std::lock_guard lock(app_mutex_);
  app_ = std::move(app);
  // Under the lock, so a call that comes meanwhile cannot overtake the held ones.
  for (auto& call : held_) app_->deliver(std::move(call));
  held_.clear();
}

void BridgeHandler::stop_holding() {
  std::vector<Invocation> dropped;
  {
    std::lock_guard lock(app_mutex_);
    holding_ = false;
    // Swapped out rather than cleared in place, so the calls are destroyed, and answer, only after
    // the lock has been released.
    dropped.swap(held_);
  }
}  // each dropped call answers as it goes

std::optional<http::Reply> BridgeHandler::check_head(const http::IncomingRequest& head) {
  const std::string_view path = head.path();
  const bool ipc = is_ipc(path);
  RequestHead access{ipc, head.header("Host").value_or(""), head.header("Origin"),
                     head.header("X-Zantel-Token")};
  // Declared outside the block so that a token that views its text stays valid until
  // check_access() has run.
  std::optional<std::string> query_token;
  // A browser's EventSource cannot set request headers, so on this one path the token may come in
  // the query. A header that is present wins, even when it holds a wrong token.
  if (path == kEventsPath && !access.token) {
    query_token = query_param(head.query(), "token");
    if (query_token) access.token = *query_token;
  }
  const auto refusal = check_access(access, port_, token_);
  if (!refusal) return std::nullopt;
  log::debug(kLogTarget, "web bridge: {} refused: {}", path, refusal->reason);
  return ipc ? ipc_answer(refusal->status, refusal->reason) : answer(refusal->status, kText, refusal->reason);
}

void BridgeHandler::handle(http::IncomingRequest request, std::shared_ptr<http::Exchange> exchange) {
  const std::string_view path = request.path();
  // Tested before is_ipc(), which is true for this path as well and would take "events" for a
  // command name.
  if (path == kEventsPath) {
    if (request.method != "GET") {
      exchange->respond(ipc_answer(405, "use GET for the event stream"));
    } else {
      open_events(exchange);
    }
  } else if (is_ipc(path)) {
    if (request.method != "POST") {
      exchange->respond(ipc_answer(405, "use POST to call a command"));
    } else {
      // Decoded into a string of its own before the request is moved, since path may view the
      // request's text. Both "/ipc" and "/ipc/" give an empty name.
      std::string name =
          path.size() > kIpcPrefix.size() ? percent_decode(path.substr(kIpcPrefix.size())) : "";
      handle_command(std::move(name), std::move(request), exchange);
    }
  } else if (request.method == "GET" || request.method == "HEAD") {
    exchange->respond(asset_answer(assets_, path, request.header("Accept-Encoding")));
  } else {
    exchange->respond(answer(405, kText, "method not allowed"));
  }
}

void BridgeHandler::handle_command(std::string name, http::IncomingRequest request,
                                   std::shared_ptr<http::Exchange> exchange) {
  auto args = read_call_args(name, request.body);
  if (!args) {
    exchange->respond(ipc_answer(400, args.error().message()));
    return;
  }
  ReplyFn reply = [exchange](Answer result) {
    switch (result.kind) {
      case AnswerKind::resolved:
        // Sent unquoted under a JSON type, so the text of a resolved answer must already be JSON;
        // the other two kinds are plain text and get quoted.
        exchange->respond(answer(200, kJson, std::move(result.text)));
        break;
      case AnswerKind::rejected:
        exchange->respond(ipc_answer(400, result.text));
        break;
      case AnswerKind::not_found:
        exchange->respond(ipc_answer(404, result.text));
        break;
    }
  };
  // Made before the lock is taken, so one dropped after stop answers once the lock is released.
  Invocation call(std::move(name), std::move(*args), std::move(request.body), std::move(reply));
  std::lock_guard lock(app_mutex_);
  // With no app and holding_ off, neither branch takes the call, and it is destroyed when this
  // function returns.
  if (app_) {
    app_->deliver(std::move(call));
  } else if (holding_) {
    log::debug(kLogTarget, "web bridge: {} waits for the app", call.command());
    held_.push_back(std::move(call));
  }
}

void BridgeHandler::open_events(const std::shared_ptr<http::Exchange>& exchange) {
  // A line that starts with a colon is a comment in the event stream format: the client gets bytes
  // at once but no event.
  http::Reply head = answer(200, "text/event-stream", ": connected\n\n");
  auto stream = exchange->open_stream(std::move(head));
  std::uint64_t id = 0;
  {
    std::lock_guard lock(streams_mutex_);
    id = next_stream_++;
    // Entered before on_closed() is registered, because a callback that runs at once must find the
    // entry to erase; otherwise the ended stream would stay in the map.
    streams_.emplace(id, stream);
  }
  // Outside the lock: a stream that already ended calls back at once.
  stream->on_closed([this, id] {
    // The callback uses a plain this, so the handler must outlive the callbacks of its streams.
    std::lock_guard closed_lock(streams_mutex_);
    streams_.erase(id);
  });
}

void BridgeHandler::broadcast(std::string_view event, std::string_view payload) {
  const std::string frame = event_stream_frame(event, payload);
  std::lock_guard lock(streams_mutex_);
  // The closed callback takes this same non-recursive mutex, so send() must not run it on the
  // calling thread.
  for (const auto& [id, stream] : streams_) stream->send(frame);
}

}  // namespace zantel_lib::platform::shell
