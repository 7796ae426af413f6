#include "platform/shell/run.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <csignal>
#include <cstdio>
#include <future>

#include "platform/shell/core/dedicated_main_thread.h"
#include "platform/shell/gtk/desktop_window.h"

namespace zantel_lib::platform::shell {

namespace {

void wait_for_stop_signal() {
  boost::asio::io_context io;
  boost::asio::signal_set signals(io, SIGINT, SIGTERM);
  signals.async_wait([](const boost::system::error_code&, int) {});
  io.run();
}

}  // namespace

Result<void> run(AppConfig config, const WindowConfig& window, const AssetTable& assets,
                 const std::filesystem::path& web_storage) {
  auto options = web_bridge_options_from_env();
  if (!options) return std::unexpected(options.error());
  if (*options) return run_web_bridge(std::move(config), window, assets, std::move(**options));
  return run_desktop_window(std::move(config), window, assets, web_storage);
}

Result<void> run_web_bridge(AppConfig config, const WindowConfig& window, const AssetTable& assets,
                            WebBridgeOptions options) {
  auto main_thread = std::make_shared<DedicatedMainThread>();
  App app(std::move(config), main_thread, std::make_shared<DetachedWindow>(std::string(window.label)));
  auto bridge = WebBridge::start(app.handle(), assets, std::move(options));
  if (!bridge) return std::unexpected(bridge.error());

  std::promise<Result<void>> setup_done;
  app.start([&setup_done](Result<void> outcome) { setup_done.set_value(std::move(outcome)); });
  Result<void> setup = setup_done.get_future().get();
  if (setup) {
    std::printf("zantel web bridge: %s\n", (*bridge)->url().c_str());
    std::fflush(stdout);
    wait_for_stop_signal();
  }
  (*bridge)->stop();
  main_thread->stop();
  return setup;
}

}  // namespace zantel_lib::platform::shell
