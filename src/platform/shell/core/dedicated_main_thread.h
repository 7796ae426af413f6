// A MainThread of its own: one thread working through a queue of tasks, for callers that keep their
// own thread (the tests of the shell and the commands). The thread starts with the first task.
// post() and is_current() are safe from any thread; stop() from any thread but this one.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/shell/core/main_thread.h"

namespace zantel_lib::platform::shell {

class DedicatedMainThread final : public MainThread {
 public:
  DedicatedMainThread() = default;
  ~DedicatedMainThread() override;
  DedicatedMainThread(const DedicatedMainThread&) = delete;
  DedicatedMainThread& operator=(const DedicatedMainThread&) = delete;

  void post(Task task) override;
  bool is_current() const override;
  // Finishes the task that runs, drops the queued ones (a dropped call answers itself) and joins.
  void stop();

 private:
  void loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> queue_;
  bool stopping_ = false;
  std::thread thread_;                    // started under `mutex_` by the first post()
  std::atomic<std::thread::id> running_;  // its id once started, for is_current() from any thread
};

}  // namespace zantel_lib::platform::shell
