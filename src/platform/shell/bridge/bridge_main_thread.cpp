#include "platform/shell/bridge/bridge_main_thread.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <cstdint>
#include <mutex>

namespace zantel_lib::platform::shell {

struct BridgeMainThread::State {
  explicit State(boost::asio::io_context& io) : io(&io), context(io) {}
  std::mutex mutex;  // held by post() and stop(), so no task is posted once stop() has begun
  // Null once stopped. Each task reads it as it starts without the lock, which its poster may still
  // hold while the post wakes this thread.
  std::atomic<boost::asio::io_context*> io;
  boost::asio::io_context& context;
  // Counts the posts; run() sleeps on it while it stays what it was before the last round of tasks.
  std::atomic<std::uint32_t> posted{0};
  std::atomic<bool> asleep{false};

  void wake() {
    posted.fetch_add(1);
    if (asleep.load())
      ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&posted), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr,
                0);
  }
  void sleep_unless_changed(std::uint32_t seen) {
    asleep.store(true);
    // A post after this load sees `asleep` and wakes the thread; one before it changed the count.
    if (posted.load() == seen)
      ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&posted), FUTEX_WAIT_PRIVATE, seen, nullptr,
                nullptr, 0);
    asleep.store(false);
  }
};

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
              std::atomic<std::uint32_t>::is_always_lock_free);

BridgeMainThread::BridgeMainThread(boost::asio::io_context& io) : state_(std::make_shared<State>(io)) {}

void BridgeMainThread::post(Task task) {
  {
    std::lock_guard lock(state_->mutex);
    auto* io = state_->io.load(std::memory_order_relaxed);
    if (io == nullptr) return;  // the task, and any call it holds, is dropped here
    boost::asio::post(*io, [state = state_, task = std::move(task)]() mutable {
      if (state->io.load(std::memory_order_acquire) == nullptr) return;
      run_task(task);
    });
  }
  state_->wake();
}

bool BridgeMainThread::is_current() const {
  auto* io = state_->io.load(std::memory_order_acquire);
  return io != nullptr && io->get_executor().running_in_this_thread();
}

void BridgeMainThread::run() {
  auto& io = state_->context;
  const auto work = boost::asio::make_work_guard(io);  // an empty queue does not end the run
  for (;;) {
    const std::uint32_t seen = state_->posted.load();
    io.poll();
    if (io.stopped()) return;
    state_->sleep_unless_changed(seen);
  }
}

void BridgeMainThread::quit() {
  post([&io = state_->context] { io.stop(); });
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
