/*
 * Takes a page call from its name to its answer: the lookup finds the command, its run mode picks
 * the thread, and the outcome resolves or rejects the call. Both routes share the same guarded
 * run, so a throwing body is answered alike on either.
 */
#include "app/invoke_handler.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "commands/command_args.h"
#include "platform/runtime/runtime.h"
#include "platform/shell/core/invocation.h"

namespace zantel_lib::app {

namespace {

using commands::Command;
using commands::Outcome;
using platform::shell::AppHandle;
using platform::shell::Invocation;

// The command's outcome; an exception out of its body becomes an error answer and a panic record.
Outcome run_guarded(const Command& command, Invocation& call, const AppHandle& app) {
  try {
    return command.invoke(commands::args::Call{command.name, call, app});
  } catch (...) {
    // std::current_exception is null once the handler is left, so the text is taken here.
    const std::string payload = platform::runtime::panic_payload(std::current_exception());
    platform::runtime::log_current_exception();
    return std::unexpected(fmt::format("command {} panicked: {}", command.name, payload));
  }
}

void answer(Invocation& call, Outcome outcome) {
  if (outcome) {
    call.resolve_json(std::move(*outcome));
  } else {
    call.reject(std::move(outcome.error()));
  }
}

}  // namespace

void dispatch(const Command& command, Invocation& call, const AppHandle& app) {
  if (command.runs == commands::Runs::sync) {
    answer(call, run_guarded(command, call, app));
    return;
  }
  // A task refused after shutdown drops the call, which then rejects itself.
  auto task = [&command, app, call = std::move(call)]() mutable {
    // The task holds `command` by reference, so the command must outlive it; `app` is a copy, and
    // the caller's call is left moved-from.
    answer(call, run_guarded(command, call, app));
  };
  if (command.runs == commands::Runs::blocking) {
    (void)platform::runtime::Runtime::global().spawn_blocking(std::move(task));
  } else {
    platform::runtime::Runtime::global().spawn(std::move(task));
  }
}

bool invoke_handler(Invocation& call, const AppHandle& app) {
  const Command* command = commands::find_command(call.command());
  if (command == nullptr) return false;
  dispatch(*command, call, app);
  // True means the call was taken on, not that the command succeeded.
  return true;
}

}  // namespace zantel_lib::app
