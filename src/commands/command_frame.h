// The frame around every command body: where it runs (CommandKind), its timing, the per-call log line,
// the active database reached through AppState with a connection lent to the call, the change event after a
// successful write, and the error turned into the text the page shows (the outermost message alone).
// Bodies call run_command or run_db_command on the thread the dispatcher runs them on.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "commands/app_state.h"
#include "commands/outcome.h"
#include "infra/db/connection_lease.h"
#include "platform/error/error.h"
#include "platform/json/to_text.h"
#include "platform/shell/core/app.h"
#include "platform/time/monotonic_clock.h"
#include "service/change_events.h"
#include "service/ipc_metrics.h"

namespace zantel_lib::commands {

// The JSON text of a value of type T that the body wrote itself: a long list written as it is read,
// never held whole. The answer is declared as a T.
template <class T>
struct JsonText {
  std::string text;
};

template <class V>
struct AnsweredType {
  using type = V;
};
template <class T>
struct AnsweredType<JsonText<T>> {
  using type = T;
};

template <class V>
inline constexpr bool is_json_text = !std::is_same_v<typename AnsweredType<V>::type, V>;

// The value as JSON in its record form ("null" for a body without a value), or the error's outermost
// message without its causes. The file that instantiates it includes the value's JSON header.
template <class T>
Outcome to_outcome(platform::Result<T> result) {
  if (!result) return std::unexpected(result.error().message());
  if constexpr (std::is_void_v<T>) {
    return std::string("null");
  } else if constexpr (is_json_text<T>) {
    return std::move(result->text);
  } else {
    return platform::json::to_text(*result);
  }
}

// Steps around a body: the timer is armed and the call-log instant taken on construction; finish()
// writes the call log; the timer records the call when the frame ends, on every path, also unwinding.
class CommandFrame {
 public:
  // `name` must be static text: the command's name.
  explicit CommandFrame(std::string_view name)
      : timer_(name), call_start_(platform::time::MonotonicClock::steady().now()), name_(name) {}

  Outcome finish(Outcome outcome) const;

 private:
  service::ipc_metrics::CommandTimer timer_;
  platform::time::Instant call_start_;
  std::string_view name_;
};

// Whether a successful body changed stored data, so that the page is told with "db://changed".
enum class DataChange { none, on_success };

// The answer of a body whose work returns `Work` (a platform::Result).
template <class Work>
using AnswerOf = Answer<typename AnsweredType<typename std::remove_cvref_t<Work>::value_type>::type>;

// A command without database work: `work()` returns a platform::Result.
template <class F>
AnswerOf<std::invoke_result_t<F>> run_command(std::string_view name, F&& work) {
  const CommandFrame frame(name);
  return AnswerOf<std::invoke_result_t<F>>(frame.finish(to_outcome(std::forward<F>(work)())));
}

// A database command: `work(connection)` runs on a standard connection to the active database, the
// thread's kept one when it is sound and still on that file (infra/db/connection_lease.h); the lock over
// the active path is held only to copy it. The change event goes out before the connection is given
// back, only when the work succeeded.
template <class F>
AnswerOf<std::invoke_result_t<F, infra::db::Connection&>> run_db_command(
    std::string_view name, const platform::shell::AppHandle& app, DataChange change, F&& work) {
  const CommandFrame frame(name);
  Outcome outcome = [&]() -> Outcome {
    const auto path = app.state<AppState>().active_db_path();
    auto lease = infra::db::lease_connection(path);
    if (!lease) return std::unexpected(lease.error().message());
    infra::db::Connection& connection = *lease;
    Outcome result = to_outcome(std::forward<F>(work)(connection));
    if (result && change == DataChange::on_success) service::change_events::emit_db_changed(app, "ui");
    return result;
  }();
  return AnswerOf<std::invoke_result_t<F, infra::db::Connection&>>(frame.finish(std::move(outcome)));
}

}  // namespace zantel_lib::commands
