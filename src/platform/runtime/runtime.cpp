/*
 * Runs short tasks and interval ticks on a fixed set of io_context workers, and waiting jobs on a
 * second pool that grows on demand. Both kinds of thread share one Impl, whose mutex guards the
 * stop flag, the job queue and the thread counts. Threads and interval states hold the Impl by
 * shared_ptr, so it can outlive the Runtime object after a timed-out shutdown. Shutdown refuses
 * new work, stops the intervals, lets accepted work finish, then waits and joins; past the
 * deadline it abandons what is still queued.
 */
#include "platform/runtime/runtime.h"

#include <fmt/format.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/runtime/runtime_asio.h"

namespace zantel_lib::platform::runtime {

namespace asio = boost::asio;
using SteadyClock = std::chrono::steady_clock;

namespace {

// The runtime the calling thread belongs to: set by both kinds of pool thread for their lifetime,
// and by EnterGuard on other threads.
thread_local Runtime* t_current = nullptr;
// Set on the threads of a blocking pool, the ones that are there to wait.
thread_local bool t_blocking_pool = false;

// A tick this much after its due time counts as late: the next one is then due a full period after it.
constexpr auto kLateTolerance = std::chrono::milliseconds(1);

// One worker per core this process may run on: a process pinned to two cores gains nothing from eight
// workers and pays for their start.
unsigned usable_cores() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) return std::max(1, CPU_COUNT(&allowed));
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of one.
  return std::max(1u, std::thread::hardware_concurrency());
}

void name_thread(const std::string& name) {
  // The kernel keeps at most 15 characters.
  pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

}  // namespace

struct Runtime::Impl {
  Impl(Runtime* owner, std::string name, std::size_t workers, std::size_t max_blocking)
      : owner(owner), name(std::move(name)), worker_count(workers), max_blocking(max_blocking) {}

  Runtime* owner;
  const std::string name;
  const std::size_t worker_count;
  const std::size_t max_blocking;
  asio::io_context io;
  // Keeps io.run() from returning while nothing is queued. Once begin_stopping drops it, the
  // workers leave as soon as the remaining handlers are done.
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work{io.get_executor()};

  std::mutex mutex;
  std::condition_variable work_ready;     // blocking pool: a job was queued or shutdown began
  std::condition_variable thread_exited;  // shutdown: a thread ended
  bool stopping = false;
  // Empty until a shutdown has ended; then whether all threads ended in time. Later shutdown calls
  // return it without waiting again.
  std::optional<bool> shutdown_result;
  std::deque<Task> blocking_queue;
  std::size_t idle_blocking = 0;
  std::size_t blocking_threads = 0;
  std::size_t live_threads = 0;
  std::vector<std::thread> threads;
  // Weak, because each state owns this Impl: strong references would form a cycle and neither
  // would be freed.
  std::vector<std::weak_ptr<IntervalHandle::State>> intervals;

  // Under `mutex`.
  void start_thread(std::shared_ptr<Impl> self, bool blocking);
  void begin_stopping();
  bool wait_for_threads(std::unique_lock<std::mutex>& lock, std::optional<SteadyClock::time_point> deadline);
  void join_threads(std::unique_lock<std::mutex>& lock);

  void thread_ended() {
    std::lock_guard lock(mutex);
    --live_threads;
    thread_exited.notify_all();
  }
};

struct IntervalHandle::State {
  State(std::shared_ptr<Runtime::Impl> owner, std::chrono::nanoseconds period, std::function<void()> tick,
        std::source_location where)
      : owner(std::move(owner)),
        strand(this->owner->io.get_executor()),
        timer(this->owner->io),
        period(period),
        tick(std::move(tick)),
        where(where) {}

  std::shared_ptr<Runtime::Impl> owner;  // keeps the io_context alive as long as the timer
  asio::strand<asio::io_context::executor_type> strand;
  asio::steady_timer timer;  // touched only on `strand`
  const std::chrono::nanoseconds period;
  std::function<void()> tick;
  const std::source_location where;
  SteadyClock::time_point deadline;
  std::atomic<bool> stopped{false};
};

namespace {

using IntervalState = IntervalHandle::State;

void arm(const std::shared_ptr<IntervalState>& state);

void on_tick(const std::shared_ptr<IntervalState>& state, boost::system::error_code ec) {
  if (ec || state->stopped) return;
  const auto now = SteadyClock::now();
  // An on-time tick keeps the fixed grid, a late one moves it. With a period of 100 ms and a tick
  // due at 1000, running at 1000.4 makes the next due at 1100, while running at 1030 makes it due
  // at 1130. Missed ticks are therefore not made up in a burst.
  const bool late = now - state->deadline > kLateTolerance;
  state->deadline = (late ? now : state->deadline) + state->period;
  try {
    state->tick();
  } catch (...) {
    log_current_exception(state->where);
    // A tick that throws ends its interval, and the handle then reports it inactive.
    state->stopped = true;
    return;
  }
  // The tick may have cancelled its own interval, so the flag is read again before arming.
  if (!state->stopped) arm(state);
}

void arm(const std::shared_ptr<IntervalState>& state) {
  state->timer.expires_at(state->deadline);
  state->timer.async_wait(
      asio::bind_executor(state->strand, [state](boost::system::error_code ec) { on_tick(state, ec); }));
}

void stop_interval(const std::shared_ptr<IntervalState>& state) {
  // The flag goes first, so a tick already queued returns without running. The timer may only be
  // touched on the strand, so the cancel is posted there; it also catches a timer that a running
  // tick arms just before.
  state->stopped = true;
  asio::post(state->strand, [state] { state->timer.cancel(); });
}

void run_guarded(Task& task, const std::source_location& where) {
  try {
    task();
  } catch (...) {
    log_current_exception(where);
  }
}

void worker_main(std::shared_ptr<Runtime::Impl> impl, std::size_t index) {
  name_thread(fmt::format("{}-w{}", impl->name, index));
  t_current = impl->owner;
  for (;;) {
    try {
      // Returns normally once no work is left or the context was stopped. After an exception it
      // can be called again without a restart.
      impl->io.run();
      break;
    } catch (...) {
      // Only handlers posted straight onto the io_context get here; the worker goes on.
      log_current_exception();
    }
  }
  t_current = nullptr;
  impl->thread_ended();
}

void blocking_main(std::shared_ptr<Runtime::Impl> impl, std::size_t index) {
  name_thread(fmt::format("{}-b{}", impl->name, index));
  t_current = impl->owner;
  t_blocking_pool = true;
  std::unique_lock lock(impl->mutex);
  for (;;) {
    // The queue is looked at before the stop flag, so jobs accepted before a shutdown still run.
    // After a wake-up the loop starts over, which also covers spurious wake-ups and a job another
    // thread took first.
    if (impl->blocking_queue.empty()) {
      if (impl->stopping) break;
      ++impl->idle_blocking;
      impl->work_ready.wait(lock);
      --impl->idle_blocking;
      continue;
    }
    {
      // The inner block destroys the job, with whatever it captured, before the lock is taken
      // again; a destructor that submits work would otherwise block on the mutex.
      Task job = std::move(impl->blocking_queue.front());
      impl->blocking_queue.pop_front();
      lock.unlock();
      job();  // catches its own exceptions
    }
    lock.lock();
  }
  // Still under the mutex, so a waiting shutdown sees both counts change together.
  --impl->blocking_threads;
  --impl->live_threads;
  t_current = nullptr;
  impl->thread_exited.notify_all();
}

}  // namespace

void Runtime::Impl::start_thread(std::shared_ptr<Impl> self, bool blocking) {
  // Numbers each kind from 0; the vector holds both, so a worker's index leaves out the blocking
  // threads. The counts rise only after the thread exists, so a failed start leaves them correct,
  // and the new thread cannot lower them earlier because the caller holds the mutex.
  const std::size_t index = blocking ? blocking_threads : threads.size() - blocking_threads;
  if (blocking)
    threads.emplace_back(blocking_main, std::move(self), index);
  else
    threads.emplace_back(worker_main, std::move(self), index);
  ++live_threads;
  if (blocking) ++blocking_threads;
}

// Called with the mutex held. Intervals must be stopped, since an interval that kept arming its
// timer would give io.run() work forever and the workers would never end.
void Runtime::Impl::begin_stopping() {
  stopping = true;
  for (const auto& weak : intervals)
    if (auto state = weak.lock()) stop_interval(state);
  intervals.clear();
  work.reset();
  work_ready.notify_all();
}

bool Runtime::Impl::wait_for_threads(std::unique_lock<std::mutex>& lock,
                                     std::optional<SteadyClock::time_point> deadline) {
  auto all_ended = [this] { return live_threads == 0; };
  if (!deadline) {
    thread_exited.wait(lock, all_ended);
    return true;
  }
  return thread_exited.wait_until(lock, *deadline, all_ended);
}

void Runtime::Impl::join_threads(std::unique_lock<std::mutex>& lock) {
  // Taking the threads out under the lock keeps two concurrent shutdowns from joining the same
  // one. The lock is then released for the joins, so callers must recheck the shared state
  // afterwards.
  std::vector<std::thread> ended = std::move(threads);
  threads.clear();
  lock.unlock();
  for (auto& t : ended) t.join();
  lock.lock();
}

Result<std::unique_ptr<Runtime>> Runtime::create(std::string name, std::size_t workers,
                                                 std::size_t max_blocking_threads) {
  std::unique_ptr<Runtime> runtime(new Runtime());
  auto impl = std::make_shared<Impl>(runtime.get(), std::move(name), std::max<std::size_t>(workers, 1),
                                     std::max<std::size_t>(max_blocking_threads, 1));
  runtime->impl_ = impl;
  std::unique_lock lock(impl->mutex);
  try {
    for (std::size_t i = 0; i < impl->worker_count; ++i) impl->start_thread(impl, false);
  } catch (const std::system_error& e) {
    // Some workers may already be running: they are stopped and joined before the error is
    // returned. Setting the result keeps the destructor from shutting down a second time.
    impl->begin_stopping();
    impl->wait_for_threads(lock, std::nullopt);
    impl->join_threads(lock);
    impl->shutdown_result = true;
    return fail(fmt::format("failed to start the worker threads of runtime {}: {}", impl->name, e.what()));
  }
  return runtime;
}

Runtime::~Runtime() {
  if (!impl_) return;
  std::unique_lock lock(impl_->mutex);
  if (!impl_->shutdown_result) {
    lock.unlock();
    // The maximum timeout means no deadline, so destroying a runtime that was not shut down waits
    // for all accepted work.
    shutdown(std::chrono::milliseconds::max());
    lock.lock();
  }
  // Threads still busy after a timed-out shutdown end on their own; they keep the Impl alive.
  for (auto& t : impl_->threads) t.detach();
  impl_->threads.clear();
  impl_->owner = nullptr;
}

Runtime& Runtime::global() {
  static Runtime* const instance = [] {
    auto created = create("global", usable_cores());
    if (!created) {
      log_panic(std::source_location::current(), created.error().message());
      std::_Exit(101);
    }
    // Released and never deleted, so no static destructor stops the workers while other code is
    // still using them at exit.
    return created->release();
  }();
  return *instance;
}

const std::string& Runtime::name() const {
  return impl_->name;
}
std::size_t Runtime::workers() const {
  return impl_->worker_count;
}

bool Runtime::spawn(Task task, std::source_location where) {
  // Checking and posting under one lock means an accepted task is queued before begin_stopping can
  // drop the work guard, so the workers do not leave without it.
  std::lock_guard lock(impl_->mutex);
  if (impl_->stopping) return false;
  asio::post(impl_->io, [task = std::move(task), where]() mutable { run_guarded(task, where); });
  return true;
}

bool Runtime::submit_blocking(Task job) {
  std::lock_guard lock(impl_->mutex);
  if (impl_->stopping) return false;
  impl_->blocking_queue.push_back(std::move(job));
  // Compares with the queue length, not with zero, because a notified thread counts as idle until
  // it gets the lock back. With two idle threads, two queued jobs start nothing; a third makes 3 >
  // 2 and starts a thread, if the limit allows.
  if (impl_->blocking_queue.size() > impl_->idle_blocking && impl_->blocking_threads < impl_->max_blocking) {
    try {
      impl_->start_thread(impl_, true);
    } catch (const std::system_error&) {
      // With no pool thread at all the job could never run.
      if (impl_->blocking_threads == 0) {
        impl_->blocking_queue.pop_back();
        return false;
      }
    }
  }
  impl_->work_ready.notify_one();
  return true;
}

IntervalHandle Runtime::run_every(std::chrono::nanoseconds period, std::function<void()> tick,
                                  std::source_location where) {
  auto state = std::make_shared<IntervalState>(impl_, period, std::move(tick), where);
  std::lock_guard lock(impl_->mutex);
  if (impl_->stopping) {
    state->stopped = true;
    return IntervalHandle(state);
  }
  // Drops the entries of intervals that are gone, so the list does not grow with every interval
  // ever made.
  std::erase_if(impl_->intervals, [](const auto& weak) { return weak.expired(); });
  impl_->intervals.push_back(state);
  asio::post(state->strand, [state] {
    // The first deadline is now, so the first tick comes at once and not after one period.
    state->deadline = SteadyClock::now();
    arm(state);
  });
  return IntervalHandle(state);
}

bool Runtime::shutdown(std::chrono::milliseconds timeout) {
  std::optional<SteadyClock::time_point> deadline;
  const auto now = SteadyClock::now();
  // Adding a huge timeout to the current time would overflow the clock, so such a timeout becomes
  // a wait without a deadline.
  if (timeout < std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::time_point::max() - now))
    deadline = now + timeout;

  std::deque<Task> dropped;  // destroyed after the lock is released
  std::unique_lock lock(impl_->mutex);
  if (impl_->shutdown_result) return *impl_->shutdown_result;
  if (!impl_->stopping) impl_->begin_stopping();
  const bool in_time = impl_->wait_for_threads(lock, deadline);
  if (impl_->shutdown_result) return *impl_->shutdown_result;  // a concurrent call finished first
  if (in_time) {
    impl_->join_threads(lock);
  } else {
    // Workers return after their current handler and leave the rest unrun. With the job queue
    // emptied too, blocking threads end after the job they are on.
    impl_->io.stop();
    dropped.swap(impl_->blocking_queue);
  }
  impl_->shutdown_result = in_time;
  return in_time;
}

Runtime* Runtime::current() {
  return t_current;
}

// Also true on a foreign thread inside an EnterGuard, since only the blocking pool is excluded.
bool Runtime::on_worker() {
  return t_current != nullptr && !t_blocking_pool;
}

// Remembers the previous runtime so that guards can nest; each must be destroyed on the thread
// that made it, in reverse order.
Runtime::EnterGuard::EnterGuard(Runtime* entered) : previous_(t_current) {
  t_current = entered;
}
Runtime::EnterGuard::~EnterGuard() {
  t_current = previous_;
}
Runtime::EnterGuard Runtime::enter() {
  return EnterGuard(this);
}

void IntervalHandle::cancel() const {
  // The exchange lets only the first of several cancels post to the strand. It does not wait for a
  // tick that is already running.
  if (state_ && !state_->stopped.exchange(true)) stop_interval(state_);
}

bool IntervalHandle::active() const {
  return state_ && !state_->stopped;
}

asio::io_context& AsioAccess::io_context(Runtime& runtime) {
  return runtime.impl_->io;
}

}  // namespace zantel_lib::platform::runtime
