#include "app/run.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <source_location>

#include "app/app_paths.h"
#include "app/context.h"
#include "app/invoke_handler.h"
#include "app/log_setup.h"
#include "app/setup.h"
#include "infra/db/sqlite.h"
#include "platform/memory/allocator.h"
#include "platform/runtime/panic.h"
#include "platform/shell/core/embedded_assets.h"
#include "platform/shell/run.h"

namespace zantel_lib::app {

namespace {

constexpr int kFailureExit = 101;
constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

std::terminate_handler previous_terminate = nullptr;

// An exception that reached no boundary: its panic record first, then the usual ending.
[[noreturn]] void log_then_terminate() {
  if (auto error = std::current_exception()) {
    platform::runtime::log_panic(std::source_location::current(), platform::runtime::panic_payload(error));
  }
  if (previous_terminate != nullptr) previous_terminate();
  std::abort();
}

// The context is built on a thread with an 8 MiB stack of its own, started once the transport is open
// and joined once the log is set up: neither waits for the other.
class ContextBuild {
 public:
  explicit ContextBuild(const platform::shell::AssetTable& assets) : assets_(&assets) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kContextStackBytes);
    started_ = pthread_create(&thread_, &attr, &ContextBuild::build, this);
    pthread_attr_destroy(&attr);
  }
  ContextBuild(const ContextBuild&) = delete;
  ContextBuild& operator=(const ContextBuild&) = delete;

  // Called once.
  std::optional<AppContext> join() {
    if (started_ != 0) {
      std::fprintf(stderr, "unable to create thread with 8MiB stack: error %d\n", started_);
      return std::nullopt;
    }
    pthread_join(thread_, nullptr);
    return std::move(context_);
  }

 private:
  static void* build(void* raw) {
    auto* self = static_cast<ContextBuild*>(raw);
    try {
      self->context_ = generate_context(*self->assets_);
    } catch (...) {
      platform::runtime::log_current_exception();
    }
    return nullptr;
  }

  const platform::shell::AssetTable* assets_;
  std::optional<AppContext> context_;
  pthread_t thread_{};
  int started_ = 0;
};

// The threads left running (the update check, the metrics flush) may be inside libcurl or OpenSSL: the
// exit handlers would tear those libraries down under them, so the process ends without running them.
[[noreturn]] void end_process(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

int run_to_end() {
  platform::memory::keep_freed_memory();  // before any thread starts
  previous_terminate = std::set_terminate(log_then_terminate);
  // Under the web bridge the address goes out first, and the page is served while the rest starts.
  const auto& assets = platform::shell::embedded_assets();
  auto transport = platform::shell::open_transport(assets);
  ContextBuild building(assets);

  // Without a data folder the log stays on standard error; setup then stops the start-up.
  const auto folder = app_data_dir();
  if (folder) {
    if (auto logging = log_setup::init_logging(log_dir(*folder)); !logging) {
      std::fprintf(stderr, "zantel: the log file is off: %s\n", logging.error().full().c_str());
    }
  }
  // Before the first connection opens (setup opens the database).
  if (auto engine = infra::db::configure_engine(); !engine) {
    std::fprintf(stderr, "zantel: the database engine keeps its defaults: %s\n",
                 engine.error().full().c_str());
  }

  const auto context = building.join();
  if (!context) {
    std::fprintf(stderr, "zantel: the generated application context panicked during creation\n");
    return kFailureExit;
  }

  platform::shell::AppConfig config{std::make_shared<InvokeHandler>(), setup};
  const auto web_storage = folder ? web_storage_dir(*folder) : std::filesystem::path();
  // A transport that could not open ends here like a failed run.
  const auto outcome = transport ? platform::shell::run(std::move(config), context->window, *context->assets,
                                                        web_storage, std::move(*transport))
                                 : fwd(transport);
  if (!outcome) {
    // The setup's fatal errors ("failed to init db: ...") and the shell's own end here.
    platform::runtime::log_panic(std::source_location::current(), outcome.error().full());
    return kFailureExit;
  }
  return 0;
}

}  // namespace

void run() {
  end_process(run_to_end());
}

}  // namespace zantel_lib::app
