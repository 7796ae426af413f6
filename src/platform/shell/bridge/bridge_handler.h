// The web bridge's routes on the shared HTTP server: who may call (judged from the request head), the
// page's assets, POST /ipc/<command> delivered to the app, and GET /ipc/events streaming the app's
// events. Called on the bridge's runtime; answers arrive from the main thread. The page's files are
// served from the start; calls that come before the app is attached wait for it.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/http/http_server.h"
#include "platform/shell/core/app.h"
#include "platform/shell/core/asset_table.h"

namespace zantel_lib::platform::shell {

class BridgeHandler final : public http::Handler {
 public:
  // `port`: the one the bridge listens on, which the Host test names.
  BridgeHandler(const AssetTable& assets, std::string token, std::uint16_t port);
  // Delivers the calls held so far, in the order they came, and every later one at once. Once.
  void attach(AppHandle app);
  // For a bridge that stops before it has the app: the calls held, and any that come later, answer
  // that they ended unanswered.
  void stop_holding();
  // Passes one event to every open stream; any thread.
  void broadcast(std::string_view event, std::string_view payload);

  std::optional<http::Reply> check_head(const http::IncomingRequest& head) override;
  void handle(http::IncomingRequest request, std::shared_ptr<http::Exchange> exchange) override;

 private:
  void handle_command(std::string name, http::IncomingRequest request,
                      std::shared_ptr<http::Exchange> exchange);
  void open_events(const std::shared_ptr<http::Exchange>& exchange);

  const AssetTable& assets_;
  const std::string token_;
  const std::uint16_t port_;
  std::mutex streams_mutex_;
  std::map<std::uint64_t, std::shared_ptr<http::EventStream>> streams_;
  std::uint64_t next_stream_ = 0;
  std::mutex app_mutex_;
  std::optional<AppHandle> app_;
  std::vector<Invocation> held_;
  bool holding_ = true;
};

}  // namespace zantel_lib::platform::shell
