#include "commands/app_state.h"

namespace zantel_lib::commands {

std::filesystem::path AppState::active_db_path() {
  auto guard = service::async_guard::timed_lock(current_db_path);
  return *guard;
}

bool AppState::is_sandbox_active() {
  auto guard = service::async_guard::timed_lock(current_db_path);
  // path's == compares element by element, so "a//b" equals "a/b".
  return *guard == sandbox_db_path;
}

}  // namespace zantel_lib::commands
