/*
 * Exercises a runtime with a fixed number of worker threads, a growing pool for blocking jobs, and
 * interval timers. spawn tells whether a task was accepted, spawn_blocking gives a future of a
 * result or an error, and run_every gives a handle to cancel by. Promises and latches make the
 * tests wait for events instead of sleeping. A shutdown that returns true means that the accepted
 * work has ended, so what the tasks wrote can then be checked.
 */
#include "platform/runtime/runtime.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <future>
#include <latch>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "platform/log/log_capture.h"

namespace zantel_lib::platform::runtime {
namespace {

using namespace std::chrono_literals;

std::unique_ptr<Runtime> make_runtime(std::string name, std::size_t workers, std::size_t blocking = 64) {
  auto created = Runtime::create(std::move(name), workers, blocking);
  EXPECT_TRUE(created.has_value());
  return std::move(*created);
}

// The current runtime belongs to the thread: workers and blocking threads have it set, and another
// thread has it for as long as it holds the object from enter(). The test's own thread stays
// outside, although it owns the runtime.
TEST(Runtime, InsideHoldsOnWorkersBlockingThreadsAndEnteredThreadsOnly) {
  auto rt = make_runtime("test", 2);
  EXPECT_FALSE(Runtime::is_inside());
  EXPECT_FALSE(inside_runtime());

  std::promise<Runtime*> on_worker;
  ASSERT_TRUE(rt->spawn([&] { on_worker.set_value(Runtime::current()); }));
  EXPECT_EQ(on_worker.get_future().get(), rt.get());

  auto on_blocking = rt->spawn_blocking([] { return Runtime::current(); });
  EXPECT_EQ(on_blocking.get().value(), rt.get());

  std::thread plain([&] {
    EXPECT_FALSE(Runtime::is_inside());
    {
      // The inner block ends the life of this object before the check that follows, which shows
      // that leaving restores the outside state.
      auto entered = rt->enter();
      EXPECT_EQ(Runtime::current(), rt.get());
    }
    EXPECT_FALSE(Runtime::is_inside());
  });
  plain.join();
  EXPECT_FALSE(Runtime::is_inside());
}

TEST(Runtime, TasksRunConcurrentlyOnAllWorkers) {
  auto rt = make_runtime("test", 3);
  // Each task waits for the other two: this only completes when three workers run at once.
  std::latch all_running(3);
  std::mutex mutex;
  std::set<std::thread::id> threads;
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(rt->spawn([&] {
      all_running.arrive_and_wait();
      std::lock_guard lock(mutex);
      threads.insert(std::this_thread::get_id());
    }));
  // Shutdown waits for the tasks, so the set is complete and can be read without the lock.
  EXPECT_TRUE(rt->shutdown(10s));
  EXPECT_EQ(threads.size(), 3u);
}

// Each job waits for the other, so a pool that ran one at a time would hang here. The single
// worker shows that blocking jobs do not depend on the number of workers.
TEST(Runtime, BlockingPoolGrowsSoWaitingJobsDoNotStarveEachOther) {
  auto rt = make_runtime("test", 1);
  std::latch both_running(2);
  auto first = rt->spawn_blocking([&] { both_running.arrive_and_wait(); });
  auto second = rt->spawn_blocking([&] {
    both_running.arrive_and_wait();
    return 7;
  });
  EXPECT_TRUE(first.get().has_value());
  EXPECT_EQ(second.get().value(), 7);
}

TEST(Runtime, ExceptionsAtTaskBoundariesAreLoggedAsPanicsAndTheWorkersGoOn) {
  log::Capture capture;
  auto rt = make_runtime("test", 1);
  ASSERT_TRUE(rt->spawn([] { throw std::runtime_error("task boom"); }));
  auto blocking = rt->spawn_blocking([]() -> int { throw std::runtime_error("blocking boom"); });
  auto result = blocking.get();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message(), "blocking task panicked: blocking boom");

  // With one worker, this task can run only if the thread that met "task boom" is still serving
  // the queue.
  std::promise<void> later;
  ASSERT_TRUE(rt->spawn([&] { later.set_value(); }));
  later.get_future().get();

  std::vector<std::string> panics;
  for (const auto& r : capture.records())
    if (r.target == "panic") panics.push_back(r.message);
  ASSERT_EQ(panics.size(), 2u);
  for (const auto& text : panics) {
    // The location is the spawning call in this file.
    EXPECT_TRUE(text.starts_with("panic at ")) << text;
    // The file name is looked for inside the text because the path before it depends on how the
    // program was built.
    EXPECT_NE(text.find("runtime_test.cpp:"), std::string::npos) << text;
  }
  EXPECT_TRUE(capture.contains(": task boom"));
  EXPECT_TRUE(capture.contains(": blocking boom"));
}

// The callback needs the handle that run_every returns, but ticks may begin before it has
// returned. The third tick therefore takes it from a future, which is filled right after the call
// and makes the tick wait if it is early.
TEST(Runtime, RunEveryTicksUntilCancelled) {
  auto rt = make_runtime("test", 2);
  std::atomic<int> ticks{0};
  std::promise<IntervalHandle> handle_promise;
  std::shared_future<IntervalHandle> handle_future = handle_promise.get_future().share();
  std::promise<void> third;
  IntervalHandle handle = rt->run_every(1ms, [&] {
    if (++ticks == 3) {
      handle_future.get().cancel();
      third.set_value();
    }
  });
  handle_promise.set_value(handle);
  third.get_future().get();
  // Cancelling through the copy in the future shows in this handle too, so copies share one state.
  // The cancel comes before third is set, so there is no race here.
  EXPECT_FALSE(handle.active());
  EXPECT_TRUE(rt->shutdown(10s));
  EXPECT_EQ(ticks, 3);
}

TEST(Runtime, ATickThatThrowsEndsItsTimer) {
  log::Capture capture;
  auto rt = make_runtime("test", 1);
  std::atomic<int> ticks{0};
  std::promise<void> ticked;
  auto handle = rt->run_every(1ms, [&] {
    // Set on the first tick only: a second set_value would throw an error of its own and hide what
    // is tested.
    if (++ticks == 1) ticked.set_value();
    throw std::runtime_error("tick boom");
  });
  ticked.get_future().get();
  EXPECT_TRUE(rt->shutdown(10s));
  EXPECT_EQ(ticks, 1);
  EXPECT_FALSE(handle.active());
  EXPECT_TRUE(capture.contains("tick boom"));
}

TEST(Runtime, ShutdownEndsTimersFinishesQueuedWorkAndRefusesNewWork) {
  auto rt = make_runtime("test", 1);
  // Its first tick would be an hour away, so a shutdown that waited for it would miss the 10 s
  // limit.
  auto endless = rt->run_every(1h, [] {});
  std::atomic<int> done{0};
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(rt->spawn([&] { ++done; }));
  auto blocking = rt->spawn_blocking([&] { ++done; });

  EXPECT_TRUE(rt->shutdown(10s));
  // The 50 tasks and the one blocking job: work accepted before the shutdown is finished, not
  // dropped.
  EXPECT_EQ(done, 51);
  EXPECT_TRUE(blocking.get().has_value());
  EXPECT_FALSE(endless.active());

  EXPECT_FALSE(rt->spawn([&] { ++done; }));
  // A refused job still gives a future that becomes ready, with an error in it, so a caller who
  // waits on it does not hang. A refused timer gives a handle that is not active.
  auto refused = rt->spawn_blocking([] { return 1; });
  ASSERT_FALSE(refused.get().has_value());
  EXPECT_FALSE(rt->run_every(1ms, [] {}).active());
  EXPECT_TRUE(rt->shutdown(10s));  // the first result again
}

TEST(Runtime, ShutdownReportsATimeOutWhenATaskDoesNotEnd) {
  auto rt = make_runtime("test", 1);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> started;
  // The task holds its own copy of the shared future, because it may still be waiting on it when
  // the runtime is given up.
  ASSERT_TRUE(rt->spawn([&started, released] {
    started.set_value();
    released.wait();
  }));
  // Wait until the task runs, so that the shutdown meets a busy worker and not a task still in the
  // queue.
  started.get_future().get();
  EXPECT_FALSE(rt->shutdown(20ms));
  EXPECT_FALSE(rt->shutdown(10s));  // decided once
  release.set_value();
  // Destroying the runtime leaves the stuck thread to finish on its own.
}

TEST(Runtime, TwoRuntimesAreIndependent) {
  auto shell = make_runtime("shell", 2);
  auto mcp = make_runtime("mcp", 2);
  EXPECT_EQ(mcp->name(), "mcp");
  EXPECT_EQ(mcp->workers(), 2u);

  std::promise<Runtime*> seen;
  ASSERT_TRUE(mcp->spawn([&] { seen.set_value(Runtime::current()); }));
  EXPECT_EQ(seen.get_future().get(), mcp.get());

  // Stopping one runtime must leave the other at work, which the next task on shell proves.
  EXPECT_TRUE(mcp->shutdown(30s));
  std::promise<Runtime*> still;
  ASSERT_TRUE(shell->spawn([&] { still.set_value(Runtime::current()); }));
  EXPECT_EQ(still.get_future().get(), shell.get());

  // A new runtime may take the place of a stopped one.
  auto restarted = make_runtime("mcp", 2);
  EXPECT_TRUE(restarted->spawn([] {}));
}

// The measure is the affinity mask of the process, not the number of cores in the machine, which
// can be larger when the process is confined to some of them.
TEST(Runtime, GlobalRuntimeHasOneWorkerPerCoreTheProcessMayUse) {
  Runtime& global = Runtime::global();
  EXPECT_EQ(&global, &Runtime::global());
  EXPECT_EQ(global.name(), "global");
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
  EXPECT_EQ(global.workers(), static_cast<std::size_t>(CPU_COUNT(&allowed)));
}

TEST(Runtime, GlobalRuntimeOfAProcessPinnedToOneCoreHasOneWorker) {
  // A fresh process, so that the global runtime is made after the pinning.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child pins itself to the first core in its own mask, as core 0 may not be allowed to it.
  // Its exit code carries the verdict, 0 for one worker, and _Exit leaves without running static
  // destructors while the global runtime's threads are alive.
  EXPECT_EXIT(
      {
        cpu_set_t allowed;
        sched_getaffinity(0, sizeof(allowed), &allowed);
        int first = 0;
        while (!CPU_ISSET(first, &allowed)) ++first;
        CPU_ZERO(&allowed);
        CPU_SET(first, &allowed);
        sched_setaffinity(0, sizeof(allowed), &allowed);
        std::_Exit(Runtime::global().workers() == 1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zantel_lib::platform::runtime
