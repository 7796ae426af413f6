/*
 * Drives commands through the dispatcher as the shell does and checks the answers that come back.
 * The fixture builds an app with a detached window and a temporary folder, and its helpers turn an
 * invocation's callback into a future a test can wait on. Most tests go by command name through
 * invoke_handler; those about threads and exceptions pass their own Command straight to dispatch.
 * Tests must call register_states before expecting a command body to run, since the app starts
 * without its states.
 */
#include "app/invoke_handler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "commands/app_state.h"
#include "commands/command_args.h"
#include "infra/db/db.h"
#include "platform/log/log_capture.h"
#include "platform/runtime/runtime.h"
#include "platform/shell/core/call_args.h"
#include "platform/shell/core/dedicated_main_thread.h"
#include "service/mcp_service.h"
#include "service/scoped_env.h"
#include "service/settings_service.h"
#include "support/loopback_http_server.h"
#include "support/temp_dir.h"

namespace zantel_lib::app {
namespace {

using nlohmann::json;
using platform::shell::Answer;
using platform::shell::AnswerKind;
using platform::shell::Invocation;

// States are not registered on construction, so a test can also observe a command whose state is
// missing.
class InvokeHandlerTest : public ::testing::Test {
 protected:
  // The body of a destructor runs before the members go, so the main thread is stopped while the
  // app and the folder still exist.
  ~InvokeHandlerTest() override { main_thread_->stop(); }

  // Only paths are handed over here. The database has no tables until a test calls init_db, which
  // several tests rely on to recognise that a body really ran.
  void register_states() {
    handle().manage<commands::AppState>(dir_.path() / "zantel.db", dir_.path() / "sandbox_data.db");
    handle().manage<service::settings_service::SettingsService>(dir_.path() / "settings.json");
    handle().manage<service::mcp_service::McpService>();
  }
  platform::shell::AppHandle handle() const { return app_.handle(); }

  // Hands the call to the dispatcher on this thread; `handled` tells what it returned.
  std::future<Answer> call(const std::string& name, json args, bool* handled = nullptr) {
    // Shared with the callback, because an asynchronous command may answer after this function has
    // returned and its locals are gone.
    auto answer = std::make_shared<std::promise<Answer>>();
    auto future = answer->get_future();
    Invocation invocation(name, std::move(args), "", [answer](Answer a) { answer->set_value(std::move(a)); });
    // The invocation ends with this function. For an unknown name nobody has taken the call over,
    // and dropping it is what completes the future.
    const bool known = invoke_handler(invocation, handle());
    if (handled) *handled = known;
    return future;
  }
  // Blocks until the answer comes, so it suits synchronous and asynchronous commands alike.
  Answer answer_of(const std::string& name, json args) { return call(name, std::move(args)).get(); }
  // The call as a transport makes it from the text the page sent.
  Answer answer_of_text(const std::string& name, std::string text) {
    // Text that does not pass this check is rejected before any dispatch, with the check's own
    // message as the answer.
    auto checked = platform::shell::read_call_args(name, text);
    if (!checked) return {AnswerKind::rejected, checked.error().message()};
    std::promise<Answer> answer;
    auto future = answer.get_future();
    Invocation invocation(name, *checked, std::move(text),
                          [&answer](Answer a) { answer.set_value(std::move(a)); });
    // Only for names the dispatcher knows; an unknown one fails the test here.
    EXPECT_TRUE(invoke_handler(invocation, handle()));
    return future.get();
  }

  // Members are built in this order and destroyed in reverse: the app needs the main thread in its
  // initializer, and the folder outlasts both, so files used by the states stay in place until the
  // app is gone.
  zantel_test::TempDir dir_;
  std::shared_ptr<platform::shell::DedicatedMainThread> main_thread_ =
      std::make_shared<platform::shell::DedicatedMainThread>();
  platform::shell::App app_{platform::shell::AppConfig{}, main_thread_,
                            std::make_shared<platform::shell::DetachedWindow>("main")};
};

TEST_F(InvokeHandlerTest, ArgumentErrorsNameTheKeyTheCommandAndTheReason) {
  register_states();
  struct Case {
    const char* command;
    json args;
    std::string rejection;
  };
  // A u16 holds 0 to 65535. 70000 and -1 are integers out of that range, hence "invalid value",
  // while 80.5 is the wrong kind of number, hence "invalid type". The case with 65535 passes the
  // port check at its upper edge, so the error falls on `allowWrite`. Likewise the null
  // `transaction` is accepted and the missing `snapshots` is what gets reported.
  const Case cases[] = {
      {"get_asset", json::object(),
       "invalid args `id` for command `get_asset`: command get_asset missing required key id"},
      {"get_asset",
       {{"id", 5}},
       "invalid args `id` for command `get_asset`: invalid type: integer `5`, expected a string"},
      {"get_asset",
       {{"id", nullptr}},
       "invalid args `id` for command `get_asset`: invalid type: null, expected a string"},
      {"start_mcp_server",
       {{"port", 70000}},
       "invalid args `port` for command `start_mcp_server`: invalid value: integer `70000`, expected u16"},
      {"start_mcp_server",
       {{"port", -1}},
       "invalid args `port` for command `start_mcp_server`: invalid value: integer `-1`, expected u16"},
      {"start_mcp_server",
       {{"port", 80.5}},
       "invalid args `port` for command `start_mcp_server`: invalid type: floating point `80.5`, expected "
       "u16"},
      {"start_mcp_server",
       {{"port", 65535}, {"allowWrite", "yes"}},
       "invalid args `allowWrite` for command `start_mcp_server`: invalid type: string \"yes\", expected a "
       "boolean"},
      {"get_wealth_timeline",
       {{"assetIds", {"a", 1}}},
       "invalid args `assetIds` for command `get_wealth_timeline`: invalid type: integer `1`, expected a "
       "string"},
      {"submit_adjustment_session",
       {{"transaction", nullptr}},
       "invalid args `snapshots` for command `submit_adjustment_session`: command submit_adjustment_session "
       "missing "
       "required key snapshots"},
      // the first argument in table order decides
      {"update_life_event",
       {{"id", 1}, {"params", 2}},
       "invalid args `id` for command `update_life_event`: invalid type: integer `1`, expected a string"},
      {"save_settings",
       {{"settings", {{"app_lock_enabled", "on"}}}},
       "invalid args `settings` for command `save_settings`: field `app_lock_enabled`: invalid type: string "
       "\"on\", expected a boolean"},
      {"get_exchange_rate",
       {{"from", "USD"}},
       "invalid args `to` for command `get_exchange_rate`: command "
       "get_exchange_rate missing required key to"},
  };
  for (const Case& c : cases) {
    const Answer answer = answer_of(c.command, c.args);
    EXPECT_EQ(answer.kind, AnswerKind::rejected) << c.command << " " << c.args;
    EXPECT_EQ(answer.text, c.rejection) << c.command << " " << c.args;
  }
}

// Only the absence of an argument error is checked. The database has no tables here, so a body may
// still reject the call for reasons of its own.
TEST_F(InvokeHandlerTest, AbsentOrNullOptionalValuesAndEmptyListsReachTheBody) {
  register_states();
  const struct {
    const char* command;
    json args;
  } cases[] = {
      {"start_mcp_server", json::object()},
      {"start_mcp_server", {{"port", nullptr}, {"allowWrite", nullptr}}},
      {"get_wealth_timeline", json::object()},
      {"get_wealth_timeline", {{"assetIds", json::array()}}},
      {"submit_adjustment_session", {{"snapshots", json::array()}}},
      {"get_exchange_rate", {{"from", "CNY"}, {"to", "CNY"}}},
  };
  for (const auto& c : cases) {
    const Answer answer = answer_of(c.command, c.args);
    EXPECT_FALSE(answer.text.starts_with("invalid args"))
        << c.command << " " << c.args << ": " << answer.text;
  }
}

// Names match exactly: another letter case, a trailing space and an empty name are all unknown.
TEST_F(InvokeHandlerTest, UnknownNamesGoBackToTheShellUnanswered) {
  for (const char* name : {"Get_Asset", "get_asset ", "", "no_such_command"}) {
    // Starts as true so that the check below passes only if the dispatcher really reported false.
    bool handled = true;
    auto answer = call(name, json::object(), &handled);
    EXPECT_FALSE(handled) << name;
    // Dropped unanswered, the call answers itself; the shell would have answered "not found".
    EXPECT_NE(answer.get().kind, AnswerKind::resolved);
  }
}

TEST_F(InvokeHandlerTest, InjectedStatesComeFromTheAppNeverFromThePage) {
  // Before setup registered them, the states are missing and the body does not run.
  EXPECT_EQ(
      answer_of("export_data", {{"state", "x"}}).text,
      "state not managed for field `state` on command `export_data`. You must call `.manage()` before using "
      "this command");
  EXPECT_EQ(
      answer_of("get_settings", json::object()).text,
      "state not managed for field `settingsService` on command `get_settings`. You must call `.manage()` "
      "before using this command");

  register_states();
  // The page sends a number under the state's own name and a key the command does not have.
  // Neither causes an error or reaches the body, which answers from the registered service; with
  // no settings file in the new folder, every field is null.
  const Answer settings = answer_of("get_settings", {{"settingsService", 5}, {"extra", true}});
  ASSERT_EQ(settings.kind, AnswerKind::resolved) << settings.text;
  EXPECT_EQ(settings.text,
            R"({"webdav":null,"biometrics_enabled":null,"app_lock_enabled":null,"app_lock_password":null})");
  // The body ran on the app's state: the registered path is a file without tables.
  EXPECT_EQ(answer_of("export_data", {{"state", "x"}}).text, "no such table: institutions");
}

// Where each kind of command runs: a synchronous one before the dispatcher returns, on the caller's
// thread; an asynchronous one later, inside the async runtime, also for its argument error.
TEST_F(InvokeHandlerTest, SyncCommandsAnswerInPlaceAndAsyncOnesOnTheRuntime) {
  struct Seen {
    std::thread::id thread;
    bool inside_runtime;
    bool on_worker;
  };
  // Static, so the probe's lambda can reach it without capturing anything.
  static std::promise<Seen>* seen = nullptr;
  const commands::Command probe_sync{
      "probe", commands::Runs::sync, [](const commands::args::Call&) -> commands::Outcome {
        seen->set_value({std::this_thread::get_id(), platform::runtime::inside_runtime(),
                         platform::runtime::Runtime::on_worker()});
        return std::string("1");
      }};
  // Both reuse the synchronous probe's body, so the way of running is the only difference between
  // the three.
  const commands::Command probe_async{"probe", commands::Runs::async, probe_sync.invoke};
  const commands::Command probe_blocking{"probe", commands::Runs::blocking, probe_sync.invoke};

  for (const auto* command : {&probe_sync, &probe_async, &probe_blocking}) {
    // A promise can be set only once, so each round has its own. The pointer must be set before
    // dispatch, because the synchronous probe runs inside that call.
    std::promise<Seen> observed;
    seen = &observed;
    auto answer = std::make_shared<std::promise<Answer>>();
    Invocation invocation("probe", json::object(), "",
                          [answer](Answer a) { answer->set_value(std::move(a)); });
    // Goes past the lookup by name, since "probe" is not a registered command.
    dispatch(*command, invocation, handle());
    const Seen at = observed.get_future().get();
    EXPECT_EQ(answer->get_future().get().text, "1");
    if (command->runs == commands::Runs::sync) {
      EXPECT_EQ(at.thread, std::this_thread::get_id());
      EXPECT_FALSE(at.inside_runtime);
      EXPECT_FALSE(invocation.pending());
    } else {
      EXPECT_NE(at.thread, std::this_thread::get_id());
      EXPECT_TRUE(at.inside_runtime);
      // A body that waits gets a thread of the blocking pool, never a worker.
      EXPECT_EQ(at.on_worker, command->runs == commands::Runs::async);
    }
  }
  // The last round's promise is gone by now, so the pointer must not keep its address.
  seen = nullptr;

  // The task of an asynchronous command rejects a bad argument after the dispatcher returned.
  register_states();
  // A known name counts as handled even when its arguments are bad: the rejection arrives through
  // the answer, not through the return value.
  bool handled = false;
  auto rejected = call("import_data", {{"json", 1}}, &handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(rejected.get().text,
            "invalid args `json` for command `import_data`: invalid type: integer `1`, expected a string");
}

// A call made from the page's text, which a command may read straight out of the text, answers as the
// same call made with the value of that text.
TEST_F(InvokeHandlerTest, ACallFromTextAnswersAsTheCallWithItsValue) {
  register_states();
  // The tables must exist for the export to resolve and supply a real document to import.
  ASSERT_TRUE(infra::db::init_db(dir_.path() / "zantel.db"));
  const Answer exported = answer_of("export_data", json::object());
  ASSERT_EQ(exported.kind, AnswerKind::resolved) << exported.text;
  const std::string& document = exported.text;
  // The exported document is full of quotes, so wrapping it as a JSON string tests escapes at
  // length; a shorter case adds an escaped line break. Two texts give `json` twice, the second
  // time as null, and would differ if the two routes picked different occurrences. Empty and blank
  // texts cover a call without arguments.
  const std::string texts[][2] = {
      {"import_data", json{{"json", document}}.dump()},
      {"import_data", json{{"json", "not a backup"}}.dump()},
      {"import_data", R"({"json":"{}"})"},
      {"import_data", R"({"json":1})"},
      {"import_data", R"({"json":"{}","json":null})"},
      {"import_data", R"({"json":"{\"version\":\"1.0\"}\n","json":null})"},
      {"import_data", R"({"other":"x"})"},
      {"import_data", ""},
      {"get_asset", R"({"id":5})"},
      {"get_asset", R"({"id":"not-an-id"})"},
      {"start_mcp_server", R"({"port":70000})"},
      {"get_all_snapshots", "  "},
  };
  for (const auto& [name, text] : texts) {
    // Both calls run on one database, text first, so the exported document is imported twice and
    // the second import must answer like the first.
    const Answer from_text = answer_of_text(name, text);
    const Answer from_value = answer_of(name, platform::shell::call_args_value(text));
    EXPECT_EQ(from_text.kind, from_value.kind) << name << " " << text.substr(0, 80);
    EXPECT_EQ(from_text.text, from_value.text) << name << " " << text.substr(0, 80);
  }
}

// More slow rate look-ups than the runtime has workers: the other asynchronous commands still answer.
TEST_F(InvokeHandlerTest, SlowRateLookUpsLeaveTheWorkersFree) {
  register_states();
  // Capturing starts before the first look-up, so a warning from any of them is seen at the end.
  platform::log::Capture log;
  std::vector<std::future<Answer>> lookups;
  {
    // Accepts requests and never answers, which keeps every look-up waiting until this block ends.
    zantel_test::LoopbackHttpServer silent(zantel_test::no_answer());
    // Declared after the server, so the variable is restored before the server goes away.
    const zantel_test::ScopedEnv rates("ZANTEL_RATE_SERVICE_URL", silent.url(""));
    // hardware_concurrency may return 0 when the count is unknown, which gives 2 look-ups here;
    // with 8 threads it is 9.
    const std::size_t count = std::max(1u, std::thread::hardware_concurrency()) + 1;
    for (std::size_t i = 0; i < count; ++i)
      lookups.push_back(call("get_exchange_rate", {{"from", "USD"}, {"to", "EUR"}}));
    // Look-ups that occupied the workers could not all be under way together, as there is one more
    // of them than threads.
    EXPECT_TRUE(silent.wait_for_requests(count)) << "every look-up is under way at once";

    auto other = call("export_data", json::object());
    // The server is still silent at this point, so the export can finish only by not waiting for
    // the look-ups. The long limit leaves room for a slow machine.
    EXPECT_EQ(other.wait_for(std::chrono::seconds(60)), std::future_status::ready)
        << "an asynchronous command waited for the rate look-ups";
  }
  // The server has gone, so every look-up now fails and answers.
  for (auto& lookup : lookups) EXPECT_EQ(lookup.get().kind, AnswerKind::rejected);
  EXPECT_FALSE(log.contains("BLOCKING CALL ON ASIO WORKER"));
}

TEST_F(InvokeHandlerTest, ABodyThatThrowsAnswersWithAnErrorAndLogsThePanic) {
  const commands::Command throws{"explode", commands::Runs::sync,
                                 [](const commands::args::Call&) -> commands::Outcome {
                                   throw std::runtime_error("index out of range");
                                 }};
  // The same body run asynchronously, where the exception is raised on a runtime thread and not
  // under the caller.
  const commands::Command throws_async{"explode", commands::Runs::async, throws.invoke};
  for (const auto* command : {&throws, &throws_async}) {
    // A new capture for each round, so the record left by the synchronous command cannot satisfy
    // the check for the asynchronous one.
    platform::log::Capture log;
    auto answer = std::make_shared<std::promise<Answer>>();
    Invocation invocation("explode", json::object(), "",
                          [answer](Answer a) { answer->set_value(std::move(a)); });
    dispatch(*command, invocation, handle());
    // Waiting for the answer first matters in the asynchronous round, where dispatch may return
    // before the body has thrown.
    const Answer got = answer->get_future().get();
    EXPECT_EQ(got.kind, AnswerKind::rejected);
    EXPECT_EQ(got.text, "command explode panicked: index out of range");
    bool logged = false;
    for (const auto& record : log.records()) {
      // Other records may be captured as well, so one match anywhere is enough. The text is
      // searched for within the message, which may say more than the exception did.
      logged |= record.target == "panic" && record.message.find("index out of range") != std::string::npos;
    }
    EXPECT_TRUE(logged);
  }
}

}  // namespace
}  // namespace zantel_lib::app
