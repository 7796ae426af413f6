/*
 * Gates calls from the page behind a setup hook, then hands them to a shell operation or to the
 * configured handler. App::start posts run_setup and AppHandle::deliver posts each call to
 * dispatch, which keeps, rejects or runs it according to phase_. run_setup settles phase_ first,
 * then empties the two waiting lists through dispatch and after_setup. Managed state and listeners
 * stand apart from this, each map behind its own mutex.
 */
#include "platform/shell/core/app.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/runtime/panic.h"
#include "platform/shell/core/app_core.h"
#include "platform/shell/core/shell_operations.h"

namespace zantel_lib::platform::shell {

namespace {

// Event names travel as one line of the event stream.
bool fit_for_wire(std::string_view event) {
  if (event.empty()) return false;
  for (const char c : event) {
    // The cast matters where char is signed: the UTF-8 byte 0xC3 would read as -61 there and be
    // refused as a control character.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

}  // namespace

Window* AppCore::window(std::string_view label) const {
  return main_window_ && main_window_->label() == label ? main_window_.get() : nullptr;
}

bool AppCore::manage(std::type_index type, std::shared_ptr<void> value) {
  std::lock_guard lock(states_mutex_);
  // emplace leaves an existing entry alone and nothing erases one, so a pointer handed out by find
  // stays good after the lock is released, for as long as the core lives.
  return states_.emplace(type, std::move(value)).second;
}

void* AppCore::find(std::type_index type) const {
  std::lock_guard lock(states_mutex_);
  const auto it = states_.find(type);
  return it == states_.end() ? nullptr : it->second.get();
}

Result<void> AppCore::emit(std::string_view event, const nlohmann::json& payload) {
  if (!fit_for_wire(event)) return fail(fmt::format("invalid event name \"{}\"", event));
  // Bytes that are not valid UTF-8 become U+FFFD; the library's default handler would throw here,
  // outside the try below.
  const std::string text = payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::vector<EventListener> targets;
  {
    // Copying the listeners lets them run without the lock, so one may call listen, unlisten or
    // emit itself without deadlock. A listener removed meanwhile can still receive this event.
    std::lock_guard lock(listeners_mutex_);
    for (const auto& [id, listener] : listeners_) targets.push_back(listener);
  }
  for (const EventListener& listener : targets) {
    try {
      listener(event, text);
    } catch (...) {
      return fail(fmt::format("a listener of {} failed: {}", event,
                              runtime::panic_payload(std::current_exception())));
    }
  }
  return {};
}

ListenerId AppCore::listen(EventListener listener) {
  std::lock_guard lock(listeners_mutex_);
  const ListenerId id = next_listener_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void AppCore::unlisten(ListenerId id) {
  std::lock_guard lock(listeners_mutex_);
  listeners_.erase(id);
}

void AppCore::run_setup(std::move_only_function<void(Result<void>)> done) {
  Result<void> outcome;
  try {
    if (config_.setup) outcome = config_.setup(AppHandle(shared_from_this()));
  } catch (...) {
    outcome = fail("setup panicked: " + runtime::report_panic("setup", std::current_exception()));
  }
  phase_ = outcome ? Phase::running : Phase::failed;
  // phase_ has to be settled by now: with before_setup still in place, dispatch would put each
  // call straight back into waiting_.
  std::vector<Invocation> waiting = std::move(waiting_);
  waiting_.clear();
  for (Invocation& call : waiting) dispatch(std::move(call));
  std::vector<AfterSetup> later = std::move(after_setup_);
  after_setup_.clear();
  for (AfterSetup& task : later) after_setup(std::move(task));
  done(std::move(outcome));
}

void AppCore::after_setup(AfterSetup task) {
  // In the failed phase neither branch takes the task, so it is destroyed unrun on return. When
  // running it is posted, not called, which lets run_setup get through its loop and reach done
  // without running start-up work inline.
  if (phase_ == Phase::before_setup) {
    after_setup_.push_back(std::move(task));
  } else if (phase_ == Phase::running) {
    main_thread().post(
        [core = shared_from_this(), task = std::move(task)]() mutable { task(AppHandle(core)); });
  }
}

void AppCore::dispatch(Invocation call) {
  if (phase_ == Phase::before_setup) {
    waiting_.push_back(std::move(call));
    return;
  }
  if (phase_ == Phase::failed) {
    call.reject("the application failed to start");
    return;
  }
  // Copied up front because the handler may move the call away, and the catch block still needs
  // the name.
  const std::string name = call.command();
  const AppHandle app(shared_from_this());
  try {
    // A null handler counts as one that returned false. The pending() test keeps the not-found
    // answer from following one already given.
    if (is_shell_operation(name)) {
      run_shell_operation(call, app);
    } else if (!(config_.handler && config_.handler->handle(call, app)) && call.pending()) {
      call.reject_not_found();
    }
  } catch (...) {
    const std::string message =
        runtime::report_panic(fmt::format("command {}", name), std::current_exception());
    if (call.pending()) call.reject(fmt::format("command {} panicked: {}", name, message));
  }
}

bool AppHandle::manage_erased(std::type_index type, std::shared_ptr<void> value) const {
  return core_->manage(type, std::move(value));
}

void* AppHandle::find_erased(std::type_index type) const {
  return core_->find(type);
}

void* AppHandle::require_erased(std::type_index type) const {
  void* state = core_->find(type);
  if (state == nullptr) {
    std::fprintf(stderr, "managed state %s used before it was registered\n", type.name());
    std::abort();
  }
  return state;
}

Result<void> AppHandle::emit(std::string_view event, const nlohmann::json& payload) const {
  return core_->emit(event, payload);
}

bool AppHandle::on_main_thread() const {
  return core_->main_thread().is_current();
}

void AppHandle::after_setup(AfterSetup task) const {
  core_->after_setup(std::move(task));
}

Window* AppHandle::window(std::string_view label) const {
  return core_->window(label);
}

// The closure owns a share of the core, so the core outlives a call that is still queued when the
// last handle goes.
void AppHandle::deliver(Invocation call) const {
  core_->main_thread().post(
      [core = core_, call = std::move(call)]() mutable { core->dispatch(std::move(call)); });
}

ListenerId AppHandle::listen(EventListener listener) const {
  return core_->listen(std::move(listener));
}

void AppHandle::unlisten(ListenerId id) const {
  core_->unlisten(id);
}

App::App(AppConfig config, std::shared_ptr<MainThread> main_thread, std::shared_ptr<Window> main_window)
    : core_(std::make_shared<AppCore>(std::move(config), std::move(main_thread), std::move(main_window))) {}

void App::start(std::move_only_function<void(Result<void>)> done) {
  core_->main_thread().post(
      [core = core_, done = std::move(done)]() mutable { core->run_setup(std::move(done)); });
}

}  // namespace zantel_lib::platform::shell
