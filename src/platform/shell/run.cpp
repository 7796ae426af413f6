#include "platform/shell/run.h"

#include <dlfcn.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <csignal>
#include <cstdio>
#include <future>
#include <string>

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

// The window transport from its module beside the program, loaded now and kept for the process's life
// (GTK cannot be unloaded).
Result<void> run_window_module(AppConfig config, const WindowConfig& window, const AssetTable& assets,
                               const std::filesystem::path& web_storage) {
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return fail("Cannot find the program's folder: " + error.message());
  const auto path = program.parent_path() / kDesktopWindowModule;
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return fail("Cannot load the window: " + std::string(::dlerror()));
  auto* entry = reinterpret_cast<void (*)(DesktopWindowRun*)>(::dlsym(module, kDesktopWindowEntry));
  if (entry == nullptr) return fail("Cannot load the window: " + std::string(::dlerror()));
  DesktopWindowRun run{std::move(config), &window, &assets, web_storage, {}};
  entry(&run);
  return std::move(run.outcome);
}

}  // namespace

Result<void> run(AppConfig config, const WindowConfig& window, const AssetTable& assets,
                 const std::filesystem::path& web_storage) {
  auto options = web_bridge_options_from_env();
  if (!options) return std::unexpected(options.error());
  if (*options) return run_web_bridge(std::move(config), window, assets, std::move(**options));
  return run_window_module(std::move(config), window, assets, web_storage);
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
