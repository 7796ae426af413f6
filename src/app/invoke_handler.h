// The single entry of the page's command calls: looks the name up in the command set, runs a
// synchronous command on the calling thread (the main thread) and an asynchronous one as a task on
// the shell's async runtime. A body that throws is logged as a panic and its call rejected.
#pragma once

#include "commands/command_table.h"
#include "platform/shell/core/app.h"
#include "platform/shell/core/command_handler.h"

namespace zantel_lib::app {

// Runs one command of the set for `call`: in place when it is synchronous, else as a task that owns
// the call. Always answers (or hands the call to the task that will).
void dispatch(const commands::Command& command, platform::shell::Invocation& call,
              const platform::shell::AppHandle& app);

// False when the name is no command (the shell answers "Command {} not found"); else the call has
// been answered, or moved to the task that answers it.
bool invoke_handler(platform::shell::Invocation& call, const platform::shell::AppHandle& app);

class InvokeHandler final : public platform::shell::CommandHandler {
 public:
  bool handle(platform::shell::Invocation& call, const platform::shell::AppHandle& app) override {
    return invoke_handler(call, app);
  }
};

}  // namespace zantel_lib::app
