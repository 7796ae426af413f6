// The main thread of a run under the web bridge: the process's own main thread, working an Asio I/O
// context, so no thread of its own starts and one loop ends the run.
// post(), quit() and is_current() are safe from any thread; run() on the thread that is to be the main
// thread; stop() there, once run() returned.
#pragma once

#include <memory>

#include "platform/shell/core/main_thread.h"

namespace boost::asio {
class io_context;
}

namespace zantel_lib::platform::shell {

class BridgeMainThread final : public MainThread {
 public:
  // `io` must outlive the tasks posted to it; whoever runs it is the main thread.
  explicit BridgeMainThread(boost::asio::io_context& io);

  void post(Task task) override;
  bool is_current() const override;
  // Runs the tasks as they come until one stops the context (or quit() does). Between them the thread
  // sleeps on a word of its own, which a post wakes with one call, rather than in the context's wait,
  // whose wake-up costs the poster a call and the woken thread another.
  void run();
  // Ends run() once the tasks posted before have run.
  void quit();
  // Drops the tasks still queued and every one posted later (a dropped call answers itself).
  void stop();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace zantel_lib::platform::shell
