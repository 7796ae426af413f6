#include "platform/shell/run.h"

#include <dlfcn.h>
#include <pthread.h>

#include <boost/asio/io_context.hpp>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/shell/bridge/bridge_main_thread.h"
#include "platform/shell/bridge/web_bridge.h"
#include "platform/shell/gtk/desktop_window.h"

namespace zantel_lib::platform::shell {

namespace {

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

struct Transport::Bridge {
  // Run by the process's main thread: setup and the synchronous calls. It has no I/O of its own (the
  // bridge catches the signals), and the thread sleeps between its tasks on main_thread's own word.
  boost::asio::io_context io;
  std::shared_ptr<BridgeMainThread> main_thread = std::make_shared<BridgeMainThread>(io);
  std::unique_ptr<WebBridge> bridge;
};

namespace {

// SIGINT and SIGTERM held back on this thread, and on the threads it starts meanwhile, until the bridge
// catches them: whoever read the address may stop the program at once.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, &previous_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

Result<void> run_web_bridge(AppConfig config, const WindowConfig& window, Transport::Bridge& transport) {
  auto& io = transport.io;
  const auto& main_thread = transport.main_thread;
  App app(std::move(config), main_thread, std::make_shared<DetachedWindow>(std::string(window.label)));
  auto& bridge = *transport.bridge;
  bridge.attach(app.handle());
  // Calls wait for setup (App), so the bridge goes on serving while setup (the database among it)
  // runs here.
  std::optional<Result<void>> setup;
  app.start([&setup, &io](Result<void> outcome) {
    const bool failed = !outcome;
    setup = std::move(outcome);
    if (failed) io.stop();  // the start-up ends
  });
  main_thread->run();   // until SIGINT or SIGTERM, or a failed setup
  main_thread->stop();  // the calls still queued answer at once
  bridge.stop();
  return setup.value_or(Result<void>{});
}

}  // namespace

Transport::Transport() = default;
Transport::Transport(Transport&&) noexcept = default;
Transport& Transport::operator=(Transport&&) noexcept = default;
Transport::~Transport() = default;

Result<Transport> open_transport(const AssetTable& assets) {
  auto options = web_bridge_options_from_env();
  if (!options) return fwd(options);
  Transport transport;
  if (!*options) return transport;
  auto listener = BridgeListener::open(std::move(**options));
  if (!listener) return fwd(listener);
  transport.bridge_ = std::make_unique<Transport::Bridge>();
  const SignalsHeld held;
  std::printf("zantel web bridge: %s\n", listener->url().c_str());
  std::fflush(stdout);
  auto bridge = WebBridge::serve(assets, std::move(*listener));
  if (!bridge) return fwd(bridge);
  // Behind what the main thread has queued by then, as a signal handled there would be.
  (*bridge)->catch_stop_signals([main_thread = transport.bridge_->main_thread] { main_thread->quit(); });
  transport.bridge_->bridge = std::move(*bridge);
  return transport;
}

Result<void> run(AppConfig config, const WindowConfig& window, const AssetTable& assets,
                 const std::filesystem::path& web_storage, Transport transport) {
  if (transport.bridge_) return run_web_bridge(std::move(config), window, *transport.bridge_);
  return run_window_module(std::move(config), window, assets, web_storage);
}

}  // namespace zantel_lib::platform::shell
