// The seam between the shell and the program's command dispatcher.
// The shell calls handle() on the main thread, one call at a time, never before setup has returned.
#pragma once

#include "platform/shell/core/invocation.h"

namespace zantel_lib::platform::shell {

class AppHandle;

class CommandHandler {
 public:
  virtual ~CommandHandler() = default;

  // False when `call.command()` names no command of the program: the shell then rejects the call
  // with "Command {} not found". True when the handler has answered `call`, or has moved it away to
  // answer later (a task on the async runtime answers it from its own thread). A call left pending
  // and unmoved answers itself with an error when the shell drops it. An exception escaping here is
  // logged as a panic and rejects the call if it is still held.
  virtual bool handle(Invocation& call, const AppHandle& app) = 0;
};

}  // namespace zantel_lib::platform::shell
