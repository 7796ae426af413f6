#include "platform/shell/bridge/bridge_main_thread.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <mutex>

namespace zantel_lib::platform::shell {

struct BridgeMainThread::State {
  explicit State(boost::asio::io_context& io) : io(&io) {}
  mutable std::mutex mutex;
  boost::asio::io_context* io;  // null once stopped
};

BridgeMainThread::BridgeMainThread(boost::asio::io_context& io) : state_(std::make_shared<State>(io)) {}

void BridgeMainThread::post(Task task) {
  std::lock_guard lock(state_->mutex);
  if (state_->io == nullptr) return;  // the task, and any call it holds, is dropped here
  boost::asio::post(*state_->io, [state = state_, task = std::move(task)]() mutable {
    if (std::lock_guard lock(state->mutex); state->io == nullptr) return;
    run_task(task);
  });
}

bool BridgeMainThread::is_current() const {
  std::lock_guard lock(state_->mutex);
  return state_->io != nullptr && state_->io->get_executor().running_in_this_thread();
}

void BridgeMainThread::stop() {
  boost::asio::io_context* io = nullptr;
  {
    std::lock_guard lock(state_->mutex);
    std::swap(io, state_->io);
  }
  if (io == nullptr) return;
  // The queued tasks find the thread stopped and are dropped as they run.
  io->restart();
  io->poll();
}

}  // namespace zantel_lib::platform::shell
