// The thread that plays the main thread: it delivers the page's calls, so synchronous commands and
// the setup hook run there, one at a time and in order. In bridge mode it is the process's main thread
// (BridgeMainThread); the desktop window supplies one that posts into its event loop; tests use
// DedicatedMainThread. post() is safe from any thread.
#pragma once

#include <functional>

namespace zantel_lib::platform::shell {

using Task = std::move_only_function<void()>;

class MainThread {
 public:
  virtual ~MainThread() = default;
  // Runs `task` later on the main thread, after the tasks posted before it. A task that throws is
  // logged as a panic; the thread goes on with the next one.
  virtual void post(Task task) = 0;
  virtual bool is_current() const = 0;
};

// Runs one task of a main thread's queue: an exception escaping it is logged as a panic.
void run_task(Task& task);

}  // namespace zantel_lib::platform::shell
