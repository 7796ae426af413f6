// The desktop window's main thread: the GTK event loop of the thread that built it. post() queues
// a task into that loop from any thread; after stop() (on the loop's thread) tasks are dropped, and
// so are the calls they hold, which answer themselves.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "platform/shell/core/main_thread.h"

namespace zantel_lib::platform::shell {

class GtkMainThread final : public MainThread {
 public:
  GtkMainThread();  // on the thread that runs the GTK loop
  void post(Task task) override;
  bool is_current() const override;
  // Once the loop has ended: drops every queued task and refuses new ones.
  void stop();

 private:
  std::thread::id thread_;
  std::shared_ptr<std::atomic<bool>> stopped_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace zantel_lib::platform::shell
