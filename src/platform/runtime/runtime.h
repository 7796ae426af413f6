// The async runtime: worker threads for short tasks, a blocking pool for work that waits, and repeating
// timers. The shell has one (Runtime::global()); the MCP server makes its own while it runs. Every member
// is safe to call from any thread, except shutdown(), which must not be called on the runtime's own threads.
// Tasks must not block the workers; blocking work goes to spawn_blocking.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <source_location>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/error/error.h"
#include "platform/runtime/panic.h"

namespace zantel_lib::platform::runtime {

using Task = std::move_only_function<void()>;

// Controls a repeating timer made by Runtime::run_every. Dropping the handle leaves the timer running.
class IntervalHandle {
 public:
  IntervalHandle() = default;
  // Stops further ticks; a tick already running completes. Idempotent.
  void cancel() const;
  // False once cancelled, after a tick threw, or once the runtime shut down.
  bool active() const;

  struct State;

 private:
  friend class Runtime;
  explicit IntervalHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

// What spawn_blocking hands back: the result of the blocking work once it ended.
template <class R>
class Completion {
 public:
  explicit Completion(std::future<Result<R>> future) : future_(std::move(future)) {}

  // Waits up to `timeout`; true when the work has ended.
  bool wait_for(std::chrono::milliseconds timeout) const {
    return future_.wait_for(timeout) == std::future_status::ready;
  }
  // Waits for the end and gives the result, or an error when the work threw or never ran (refused
  // after shutdown began, or dropped by a shutdown that timed out). Call once. Never on a worker: it blocks.
  Result<R> get() {
    try {
      return future_.get();
    } catch (const std::future_error&) {
      return fail("the runtime shut down before the blocking work ran");
    }
  }

 private:
  std::future<Result<R>> future_;
};

class Runtime {
 public:
  // `name` names the threads ("<name>-w0", "<name>-b0") for diagnostics; `workers` is at least 1.
  // The blocking pool starts empty and grows on demand up to `max_blocking_threads`.
  // Fails when the worker threads cannot be started.
  static Result<std::unique_ptr<Runtime>> create(std::string name, std::size_t workers,
                                                 std::size_t max_blocking_threads = 64);
  // Shuts down, waiting for the tasks without limit, unless shutdown() was called before.
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The shell's runtime: created on first use with one worker per core the process may run on, named
  // "global", never shut down (it ends with the process).
  static Runtime& global();

  const std::string& name() const;
  std::size_t workers() const;

  // Queues `task` on a worker. False (and the task is dropped) once shutdown has begun.
  // An exception escaping the task is logged as a panic at `where` (the caller).
  bool spawn(Task task, std::source_location where = std::source_location::current());

  // Runs `fn` on a thread of the blocking pool. An exception escaping `fn` is logged as a panic and
  // becomes the completion's error; after shutdown has begun the completion holds an error at once.
  template <class F>
  auto spawn_blocking(F fn, std::source_location where = std::source_location::current())
      -> Completion<std::invoke_result_t<F&>>;

  // Calls `tick` on a worker every `period`, the first time at once. A late tick (a stalled worker) is
  // followed by the next one a full period after it, with no burst of missed ticks. An exception from
  // `tick` is logged as a panic and ends the timer. Timers end when the runtime shuts down.
  IntervalHandle run_every(std::chrono::nanoseconds period, std::function<void()> tick,
                           std::source_location where = std::source_location::current());

  // Stops accepting work, ends the timers, and waits up to `timeout` for the queued and running tasks
  // and blocking work. True when everything ended in time; otherwise the queued tasks are dropped and
  // the ones still running are left to end on their own threads. Later calls return the first result.
  bool shutdown(std::chrono::milliseconds timeout);

  // The runtime the calling thread is inside: its workers, its blocking pool, a thread that entered it;
  // nullptr elsewhere (the window's main thread, plain threads).
  static Runtime* current();
  static bool is_inside() { return current() != nullptr; }
  // Inside a runtime but not on its blocking pool: a worker (or an entered thread), which must not block.
  static bool on_worker();

  // Makes the calling thread count as inside this runtime while the guard lives.
  class [[nodiscard]] EnterGuard {
   public:
    ~EnterGuard();
    EnterGuard(const EnterGuard&) = delete;
    EnterGuard& operator=(const EnterGuard&) = delete;

   private:
    friend class Runtime;
    explicit EnterGuard(Runtime* entered);
    Runtime* previous_;
  };
  EnterGuard enter();

  struct Impl;

 private:
  friend struct AsioAccess;
  Runtime() = default;
  bool submit_blocking(Task job);

  std::shared_ptr<Impl> impl_;
};

// Whether the calling thread is inside some runtime (see Runtime::current).
inline bool inside_runtime() {
  return Runtime::is_inside();
}

template <class F>
auto Runtime::spawn_blocking(F fn, std::source_location where) -> Completion<std::invoke_result_t<F&>> {
  using R = std::invoke_result_t<F&>;
  std::promise<Result<R>> promise;
  Completion<R> completion(promise.get_future());
  auto job = [fn = std::move(fn), promise = std::move(promise), where]() mutable {
    try {
      if constexpr (std::is_void_v<R>) {
        fn();
        promise.set_value({});
      } else {
        promise.set_value(fn());
      }
    } catch (...) {
      std::string payload = panic_payload(std::current_exception());
      log_panic(where, payload);
      promise.set_value(fail("blocking task panicked: " + payload));
    }
  };
  // A refused job is destroyed unrun, and its broken promise reads as an error.
  submit_blocking(std::move(job));
  return completion;
}

}  // namespace zantel_lib::platform::runtime
