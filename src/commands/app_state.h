// The application state every database command reaches: the two database paths, fixed for the run,
// and the lock over the path of the active one. Setup registers it once; any thread may use it.
// The active path is taken only through async_guard::timed_lock, and held only to read or set it.
#pragma once

#include <filesystem>

#include "service/async_guard.h"

namespace zantel_lib::commands {

struct AppState {
  AppState(std::filesystem::path db, std::filesystem::path sandbox_db)
      : db_path(std::move(db)),
        sandbox_db_path(std::move(sandbox_db)),
        current_db_path("current_db_path", db_path) {}

  const std::filesystem::path db_path;
  const std::filesystem::path sandbox_db_path;
  // Invariant: holds db_path or sandbox_db_path.
  service::async_guard::TimedMutex<std::filesystem::path> current_db_path;

  // A copy of the active path, the lock held only for the copy.
  std::filesystem::path active_db_path();
  // Whether the active path is the sandbox's, compared component by component.
  bool is_sandbox_active();
};

}  // namespace zantel_lib::commands
