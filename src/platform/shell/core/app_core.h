// Inside of the shell's application, shared by AppHandle and App. Not for use outside the shell.
#pragma once

#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/shell/core/app.h"

namespace zantel_lib::platform::shell {

// Has to be owned by a shared_ptr, as App makes it: run_setup, after_setup and dispatch call
// shared_from_this, which throws std::bad_weak_ptr otherwise.
class AppCore : public std::enable_shared_from_this<AppCore> {
 public:
  AppCore(AppConfig config, std::shared_ptr<MainThread> main_thread, std::shared_ptr<Window> main_window)
      : config_(std::move(config)),
        main_thread_(std::move(main_thread)),
        main_window_(std::move(main_window)) {}

  // Dereferenced without a check, so the constructor needs a real main thread; the window may be
  // null, and window() then returns nullptr.
  MainThread& main_thread() { return *main_thread_; }
  Window* window(std::string_view label) const;

  bool manage(std::type_index type, std::shared_ptr<void> value);
  void* find(std::type_index type) const;

  Result<void> emit(std::string_view event, const nlohmann::json& payload);
  ListenerId listen(EventListener listener);
  void unlisten(ListenerId id);

  // Main thread only.
  void run_setup(std::move_only_function<void(Result<void>)> done);
  void dispatch(Invocation call);
  void after_setup(AfterSetup task);

 private:
  // run_setup moves the phase from before_setup to one of the other two, and nothing sets it back.
  enum class Phase { before_setup, running, failed };

  AppConfig config_;
  std::shared_ptr<MainThread> main_thread_;
  std::shared_ptr<Window> main_window_;

  mutable std::mutex states_mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;

  std::mutex listeners_mutex_;
  std::map<ListenerId, EventListener> listeners_;
  // Counts up without reusing a number, so an old id given to unlisten cannot remove a newer
  // listener.
  ListenerId next_listener_ = 1;

  // Main thread only.
  Phase phase_ = Phase::before_setup;
  std::vector<Invocation> waiting_;
  std::vector<AfterSetup> after_setup_;
};

}  // namespace zantel_lib::platform::shell
