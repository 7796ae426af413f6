// The main thread of a run under the web bridge: the process's own main thread, working an Asio I/O
// context, so no thread of its own starts and one loop ends the run.
// post() and is_current() are safe from any thread; stop() where the context runs, once it stopped.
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
  // Drops the tasks still queued and every one posted later (a dropped call answers itself).
  void stop();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace zantel_lib::platform::shell
