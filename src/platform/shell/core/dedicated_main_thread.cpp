#include "platform/shell/core/dedicated_main_thread.h"

namespace zantel_lib::platform::shell {

DedicatedMainThread::~DedicatedMainThread() {
  stop();
}

void DedicatedMainThread::post(Task task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;  // the task, and any call it holds, is dropped here
    queue_.push_back(std::move(task));
    if (!thread_.joinable()) {
      thread_ = std::thread([this] { loop(); });
      running_ = thread_.get_id();  // before the loop can take the lock and run a task
    }
  }
  wake_.notify_one();
}

bool DedicatedMainThread::is_current() const {
  return std::this_thread::get_id() == running_.load();
}

void DedicatedMainThread::stop() {
  std::deque<Task> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(mutex_);
  dropped.swap(queue_);
}

void DedicatedMainThread::loop() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    run_task(task);
  }
}

}  // namespace zantel_lib::platform::shell
