#include "platform/shell/core/dedicated_main_thread.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

namespace zantel_lib::platform::shell {
namespace {

TEST(DedicatedMainThread, StopsWithoutEverHavingATask) {
  DedicatedMainThread main_thread;
  EXPECT_FALSE(main_thread.is_current());
  main_thread.stop();
  main_thread.post([] { ADD_FAILURE() << "a task posted after stop ran"; });
  main_thread.stop();
}

// Posted from several threads, the first post among them starting the thread: every task runs, one
// at a time, on one thread that is current inside them and nowhere else.
TEST(DedicatedMainThread, TasksFromAnyThreadRunOnOneThreadThatIsCurrentOnlyThere) {
  DedicatedMainThread main_thread;
  constexpr int kPosters = 4;
  constexpr int kTasks = 50;
  std::vector<std::thread::id> ran_on;  // touched only by the tasks
  int not_current = 0;
  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&] {
      for (int t = 0; t < kTasks; ++t) {
        main_thread.post([&] {
          ran_on.push_back(std::this_thread::get_id());
          if (!main_thread.is_current()) ++not_current;
        });
      }
      EXPECT_FALSE(main_thread.is_current());
    });
  }
  for (auto& poster : posters) poster.join();
  std::promise<void> drained;
  main_thread.post([&] { drained.set_value(); });
  drained.get_future().get();
  EXPECT_FALSE(main_thread.is_current());
  main_thread.stop();

  ASSERT_EQ(ran_on.size(), static_cast<std::size_t>(kPosters * kTasks));
  for (const auto id : ran_on) EXPECT_EQ(id, ran_on.front());
  EXPECT_NE(ran_on.front(), std::this_thread::get_id());
  EXPECT_EQ(not_current, 0);
}

}  // namespace
}  // namespace zantel_lib::platform::shell
