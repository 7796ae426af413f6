// The shell's application: managed state looked up by type, events to every listener of the page,
// the main thread and the window, and the delivery of the page's calls to the CommandHandler.
// AppHandle is a cheap copyable handle; every member is safe from any thread unless it says otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "platform/error/error.h"
#include "platform/events/event_sink.h"
#include "platform/shell/core/command_handler.h"
#include "platform/shell/core/main_thread.h"
#include "platform/shell/core/window.h"

namespace zantel_lib::platform::shell {

class AppCore;

// Receives every event: its name and its payload as compact JSON text. Called on the emitting
// thread; must return quickly (hand the event to the transport's own thread) and not throw.
using EventListener = std::function<void(std::string_view event, std::string_view payload_json)>;
using ListenerId = std::uint64_t;
class AppHandle;
// Given the handle when it runs, so that a task still held keeps no handle of its own.
using AfterSetup = std::move_only_function<void(const AppHandle&)>;

class AppHandle final : public events::EventSink {
 public:
  explicit AppHandle(std::shared_ptr<AppCore> core) : core_(std::move(core)) {}

  // Registers a managed state built from `args`, kept until the process ends. A second value of a
  // type already registered is discarded (returns false); the first stays.
  template <class T, class... Args>
  bool manage(Args&&... args) const {
    return manage_erased(typeid(T), std::make_shared<T>(std::forward<Args>(args)...));
  }
  // The registered state of type T, or nullptr.
  template <class T>
  T* try_state() const {
    return static_cast<T*>(find_erased(typeid(T)));
  }
  // The registered state of type T; registering it first is the caller's duty (checked, aborts).
  template <class T>
  T& state() const {
    return *static_cast<T*>(require_erased(typeid(T)));
  }

  // Sends the event to every listener (the page in the window, every event stream of the bridge).
  // Returns once the listeners have taken it; fails for a name unfit for the wire.
  Result<void> emit(std::string_view event, const nlohmann::json& payload) const override;

  bool on_main_thread() const;
  // Runs `task` on the main thread after the calls that waited for setup were dispatched (a synchronous
  // one answered by then), so start-up work that no answer needs does not hold up the first ones; once
  // setup has run, it is posted at once. Dropped when setup failed.
  void after_setup(AfterSetup task) const;
  // The window with this label, or nullptr. Main thread only.
  Window* window(std::string_view label) const;

  // For transports: hands a call from the page to the main thread, after setup.
  void deliver(Invocation call) const;
  ListenerId listen(EventListener listener) const;
  void unlisten(ListenerId id) const;

 private:
  bool manage_erased(std::type_index type, std::shared_ptr<void> value) const;
  void* find_erased(std::type_index type) const;
  void* require_erased(std::type_index type) const;

  std::shared_ptr<AppCore> core_;
};

// Runs once on the main thread before the first call is delivered. An error (or an exception,
// logged as a panic) ends the start-up.
using SetupHook = std::function<Result<void>(const AppHandle&)>;

struct AppConfig {
  std::shared_ptr<CommandHandler> handler;
  SetupHook setup;
};

// Owner of one run's application. Built by the transport that runs it (the web bridge now, the
// desktop window later), which supplies the main thread and the window.
class App {
 public:
  App(AppConfig config, std::shared_ptr<MainThread> main_thread, std::shared_ptr<Window> main_window);
  AppHandle handle() const { return AppHandle(core_); }
  // Posts the setup hook to the main thread; `done` runs there with its outcome. Calls delivered
  // before setup returned wait for it; after a failed setup they are rejected.
  void start(std::move_only_function<void(Result<void>)> done);

 private:
  std::shared_ptr<AppCore> core_;
};

}  // namespace zantel_lib::platform::shell
