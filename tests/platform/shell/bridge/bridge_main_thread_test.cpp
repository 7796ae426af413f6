#include "platform/shell/bridge/bridge_main_thread.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace zantel_lib::platform::shell {
namespace {

// Tasks posted from other threads run, in the order each thread posted them, on the thread that runs
// the context, which is current inside them and nowhere else; one that throws does not end the loop.
TEST(BridgeMainThread, RunsTasksInOrderOnTheThreadThatRunsTheContext) {
  boost::asio::io_context io;
  BridgeMainThread main_thread(io);
  constexpr int kPosters = 3;
  constexpr int kTasks = 40;
  std::vector<std::vector<int>> seen(kPosters);  // touched only by the tasks
  int not_current = 0;
  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&, p] {
      for (int t = 0; t < kTasks; ++t) {
        if (t == kTasks / 2) main_thread.post([] { throw std::runtime_error("a failing task"); });
        main_thread.post([&, p, t] {
          seen[p].push_back(t);
          if (!main_thread.is_current()) ++not_current;
        });
      }
      EXPECT_FALSE(main_thread.is_current());
    });
  }
  for (auto& poster : posters) poster.join();
  EXPECT_FALSE(main_thread.is_current());
  io.run();  // no work is left once the queue is empty

  for (int p = 0; p < kPosters; ++p) {
    ASSERT_EQ(seen[p].size(), static_cast<std::size_t>(kTasks));
    for (int t = 0; t < kTasks; ++t) EXPECT_EQ(seen[p][t], t);
  }
  EXPECT_EQ(not_current, 0);
}

// run() sleeps between tasks and wakes for each one posted from another thread, however the posts fall
// against its sleep; quit() ends it behind the tasks posted before.
TEST(BridgeMainThread, RunWakesForEveryTaskPostedFromAnotherThreadAndEndsAtQuit) {
  boost::asio::io_context io;
  BridgeMainThread main_thread(io);
  std::vector<int> seen;  // touched only by the tasks
  std::thread runner([&] { main_thread.run(); });
  for (int i = 0; i < 200; ++i) {
    main_thread.post([&seen, i] { seen.push_back(i); });
    if (i % 2 == 1) continue;  // every other task is awaited, so the thread has gone to sleep again
    std::promise<void> ran;
    main_thread.post([&ran] { ran.set_value(); });
    ASSERT_EQ(ran.get_future().wait_for(std::chrono::minutes(1)), std::future_status::ready)
        << "task " << i << " was not run";
  }
  main_thread.post([&seen] { seen.push_back(-1); });
  main_thread.quit();
  runner.join();
  main_thread.stop();
  ASSERT_EQ(seen.size(), 201u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(seen[i], i);
  EXPECT_EQ(seen.back(), -1);
}

// What a stopped main thread still holds, and whatever comes later, is dropped unrun, and dropping a
// task frees what it holds at once (a call answers itself when freed).
TEST(BridgeMainThread, StopDropsTheQueuedTasksAndTheLaterOnes) {
  boost::asio::io_context io;
  BridgeMainThread main_thread(io);
  auto held = std::make_shared<int>(0);
  int ran = 0;
  main_thread.post([&ran] { ++ran; });
  main_thread.post([&ran, held] { ++ran; });
  io.run_one();  // the first task only: the second is queued when the run ends
  main_thread.stop();
  EXPECT_EQ(held.use_count(), 1);
  main_thread.post([&ran, held] { ++ran; });
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_FALSE(main_thread.is_current());
  main_thread.stop();
  io.restart();
  io.run();
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace zantel_lib::platform::shell
