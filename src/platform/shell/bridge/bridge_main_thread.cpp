#include "platform/shell/bridge/bridge_main_thread.h"

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <mutex>

namespace zantel_lib::platform::shell {

struct BridgeMainThread::State {
  explicit State(boost::asio::io_context& io) : io(&io) {}
  std::mutex mutex;  // held by post() and stop(), so no task is posted once stop() has begun
  // Null once stopped. Each task reads it as it starts without the lock, which its poster may still
  // hold while the post wakes this thread.
  std::atomic<boost::asio::io_context*> io;
};

BridgeMainThread::BridgeMainThread(boost::asio::io_context& io) : state_(std::make_shared<State>(io)) {}

void BridgeMainThread::post(Task task) {
  std::lock_guard lock(state_->mutex);
  auto* io = state_->io.load(std::memory_order_relaxed);
  if (io == nullptr) return;  // the task, and any call it holds, is dropped here
  boost::asio::post(*io, [state = state_, task = std::move(task)]() mutable {
    if (state->io.load(std::memory_order_acquire) == nullptr) return;
    run_task(task);
  });
}

bool BridgeMainThread::is_current() const {
  auto* io = state_->io.load(std::memory_order_acquire);
  return io != nullptr && io->get_executor().running_in_this_thread();
}

void BridgeMainThread::stop() {
  boost::asio::io_context* io = nullptr;
  {
    std::lock_guard lock(state_->mutex);
    io = state_->io.exchange(nullptr, std::memory_order_acq_rel);
  }
  if (io == nullptr) return;
  // The queued tasks find the thread stopped and are dropped as they run.
  io->restart();
  io->poll();
}

}  // namespace zantel_lib::platform::shell
