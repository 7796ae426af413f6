/*
 * Catches whatever a task throws and reports it, so the caller's loop can continue.
 */
#include "platform/shell/core/main_thread.h"

#include "platform/runtime/panic.h"

namespace zantel_lib::platform::shell {

void run_task(Task& task) {
  try {
    task();
  } catch (...) {
    runtime::report_panic("main-thread task", std::current_exception());
  }
}

}  // namespace zantel_lib::platform::shell
