#include "platform/shell/bridge/bridge_handler.h"

#include <nlohmann/json.hpp>

#include "platform/log/log.h"
#include "platform/shell/bridge/bridge_access.h"
#include "platform/shell/core/call_args.h"
#include "platform/shell/core/log_target.h"
#include "platform/shell/core/url_text.h"

namespace zantel_lib::platform::shell {

namespace {

constexpr std::string_view kJson = "application/json";
constexpr std::string_view kText = "text/plain; charset=utf-8";
constexpr std::string_view kIpcPrefix = "/ipc/";
constexpr std::string_view kEventsPath = "/ipc/events";

std::string json_string(std::string_view text) {
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool is_ipc(std::string_view path) {
  return path == "/ipc" || path.starts_with(kIpcPrefix);
}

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

}  // namespace

BridgeHandler::BridgeHandler(AppHandle app, const AssetTable& assets, std::string token)
    : app_(std::move(app)), assets_(assets), token_(std::move(token)) {}

std::optional<http::Reply> BridgeHandler::check_head(const http::IncomingRequest& head) {
  const std::string_view path = head.path();
  const bool ipc = is_ipc(path);
  RequestHead access{ipc, head.header("Host").value_or(""), head.header("Origin"),
                     head.header("X-Zantel-Token")};
  std::optional<std::string> query_token;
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
      std::string name =
          path.size() > kIpcPrefix.size() ? percent_decode(path.substr(kIpcPrefix.size())) : "";
      handle_command(std::move(name), std::move(request), exchange);
    }
  } else if (request.method == "GET" || request.method == "HEAD") {
    if (auto asset = assets_.serve(path)) {
      exchange->respond(answer(200, asset->mime, std::move(asset->body)));
    } else {
      exchange->respond(answer(404, kText, "asset not found"));
    }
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
  app_.deliver(Invocation(std::move(name), std::move(*args), std::move(request.body), std::move(reply)));
}

void BridgeHandler::open_events(const std::shared_ptr<http::Exchange>& exchange) {
  http::Reply head = answer(200, "text/event-stream", ": connected\n\n");
  auto stream = exchange->open_stream(std::move(head));
  std::uint64_t id = 0;
  {
    std::lock_guard lock(streams_mutex_);
    id = next_stream_++;
    streams_.emplace(id, stream);
  }
  // Outside the lock: a stream that already ended calls back at once.
  stream->on_closed([this, id] {
    std::lock_guard closed_lock(streams_mutex_);
    streams_.erase(id);
  });
}

void BridgeHandler::broadcast(std::string_view event, std::string_view payload) {
  const std::string frame = event_stream_frame(event, payload);
  std::lock_guard lock(streams_mutex_);
  for (const auto& [id, stream] : streams_) stream->send(frame);
}

}  // namespace zantel_lib::platform::shell
