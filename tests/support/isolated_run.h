// Runs the current test again in a child process of this test program, with a throw-away HOME and
// XDG folders, either inside a private D-Bus session with an unlocked keyring or with no session bus.
// The child process caches its bus connection, so each setting needs a process of its own.
// Call from the test's own thread only.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "support/temp_dir.h"

namespace zantel_lib::platform::secret::test_support {

enum class Session {
  private_keyring,  // dbus-run-session with gnome-keyring-daemon holding an unlocked login keyring
  no_bus,           // DBUS_SESSION_BUS_ADDRESS points at a socket that does not exist
  silent_bus,       // DBUS_SESSION_BUS_ADDRESS points at a socket that accepts and never answers
};

// True inside the child: the test body runs there.
bool in_isolated_child();

class IsolatedRun {
 public:
  // Runs the current test in the child and waits for it.
  explicit IsolatedRun(Session session);
  IsolatedRun(const IsolatedRun&) = delete;
  IsolatedRun& operator=(const IsolatedRun&) = delete;

  bool succeeded() const { return succeeded_; }
  // The child's HOME; its XDG folders lie beneath it.
  const std::filesystem::path& home() const { return home_.path(); }

 private:
  zantel_test::TempDir home_;  // the child's folders, removed at the end
  bool succeeded_ = false;
};

// The value of `call`, or none when it has not returned within `bound` (it then runs on, detached).
template <class T>
std::optional<T> answer_within(std::chrono::seconds bound, std::function<T()> call) {
  auto task = std::make_shared<std::packaged_task<T()>>(std::move(call));
  auto future = task->get_future();
  std::thread([task] { (*task)(); }).detach();
  if (future.wait_for(bound) != std::future_status::ready) return std::nullopt;
  return future.get();
}

}  // namespace zantel_lib::platform::secret::test_support
