/*
 * Drives an App on a real dedicated main thread, with a recording handler and a counting window
 * standing behind it, and checks the answers and log records that come back. In the fixture, start
 * only builds the App; run_setup then starts it and blocks for the outcome of the setup hook, and
 * calls delivered in between wait for that hook. Each answer reaches the test thread through a
 * future. The last tests need no App: they use Invocation alone to pin down its single answer and
 * the life of its argument text.
 */
#include "platform/shell/core/app.h"

#include <gtest/gtest.h>

#include <future>
#include <nlohmann/json.hpp>

#include "platform/log/log_capture.h"
#include "platform/shell/core/dedicated_main_thread.h"

namespace zantel_lib::platform::shell {
namespace {

// A state type for the handle's store by type: manage<Counter>(1) builds it from the number, and
// the number tells one instance from another.
struct Counter {
  explicit Counter(int start) : value(start) {}
  int value;
};

// Records how each command was run: "where" answers whether it ran on the main thread and whether
// setup had registered Counter by then; "keep" holds the call unanswered; "throw" panics.
class RecordingHandler final : public CommandHandler {
 public:
  // False means the command is unknown and leads to a not_found answer; true claims the call,
  // answered or not.
  bool handle(Invocation& call, const AppHandle& app) override {
    if (call.command() == "where") {
      call.resolve({{"main", app.on_main_thread()}, {"counter", app.try_state<Counter>() != nullptr}});
    } else if (call.command() == "keep") {
      // returns true without answering: the shell's drop answers for it
    } else if (call.command() == "throw") {
      throw std::runtime_error("index out of range");
    } else {
      return false;
    }
    return true;
  }
};

// The four actions share one counter, so a test sees their total and not which of them ran. The
// label turns up in the text that refuses an operation.
class CountingWindow final : public Window {
 public:
  std::string_view label() const override { return "main"; }
  void minimize() override { ++actions; }
  void toggle_maximize() override { ++actions; }
  void close() override { ++actions; }
  void start_dragging() override { ++actions; }
  Result<void> set_decorations(bool) override { return {}; }
  void choose_file(FileDialogRequest, FileDialogDone done) override { done(std::nullopt); }
  Result<void> open_url(std::string_view) override { return {}; }
  int actions = 0;
};

class AppTest : public ::testing::Test {
 protected:
  // The body runs before the members are destroyed, so the thread is told to stop while app_ and
  // window_ still exist for work running on it.
  ~AppTest() override { main_thread_->stop(); }

  // Builds a fresh App each time; a second start in one test replaces the first App and its state,
  // but keeps the same main thread and window.
  void start(SetupHook setup = [](const AppHandle& app) -> Result<void> {
    app.manage<Counter>(1);
    return {};
  }) {
    app_ = std::make_unique<App>(AppConfig{std::make_shared<RecordingHandler>(), std::move(setup)},
                                 main_thread_, window_);
  }
  // Blocks until the callback brings the outcome, which is why the callback can hold the local
  // promise by reference. A failed setup comes back as a Result to inspect, not as an exception.
  Result<void> run_setup() {
    std::promise<Result<void>> done;
    app_->start([&done](Result<void> outcome) { done.set_value(std::move(outcome)); });
    return done.get_future().get();
  }
  // The promise is shared because the answer may come after this method has returned. It can be
  // set only once: a second answer to the same call would make set_value throw.
  std::future<Answer> call(std::string command, nlohmann::json args = nlohmann::json::object()) {
    auto answer = std::make_shared<std::promise<Answer>>();
    auto future = answer->get_future();
    app_->handle().deliver(Invocation(std::move(command), std::move(args), "",
                                      [answer](Answer a) { answer->set_value(std::move(a)); }));
    return future;
  }

  std::shared_ptr<DedicatedMainThread> main_thread_ = std::make_shared<DedicatedMainThread>();
  std::shared_ptr<CountingWindow> window_ = std::make_shared<CountingWindow>();
  std::unique_ptr<App> app_;
};

TEST_F(AppTest, CallsWaitForSetupAndRunOnTheMainThread) {
  start();
  auto early = call("where");  // delivered before setup was even posted
  ASSERT_TRUE(run_setup());
  const Answer answer = early.get();
  EXPECT_EQ(answer.kind, AnswerKind::resolved);
  // The handler lists main first, but nlohmann::json keeps object keys sorted, so counter leads in
  // the text. A true counter shows the early call ran after the hook had registered it.
  EXPECT_EQ(answer.text, R"({"counter":true,"main":true})");
}

TEST_F(AppTest, TheShellAnswersWhatTheHandlerDoesNot) {
  start();
  ASSERT_TRUE(run_setup());
  log::Capture capture;
  struct Case {
    std::string command;
    AnswerKind kind;
    std::string text;
  };
  // One case for each way a call can go unanswered by the handler: it returns false, it returns
  // true in silence, or it throws.
  const Case cases[] = {
      {"get_asset", AnswerKind::not_found, "Command get_asset not found"},
      {"keep", AnswerKind::rejected, "command keep ended without an answer"},
      {"throw", AnswerKind::rejected, "command throw panicked: index out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const Answer answer = call(c.command).get();
    EXPECT_EQ(answer.kind, c.kind);
    EXPECT_EQ(answer.text, c.text);
  }
  // Taken right after the last answer arrived, so the panic has to be logged before its rejection
  // is sent.
  const auto records = capture.records();
  ASSERT_TRUE(std::any_of(records.begin(), records.end(), [](const log::Record& r) {
    return r.target == "panic" && r.level == log::Level::Error &&
           r.message == "panic at command throw: index out of range";
  }));
}

TEST_F(AppTest, AFailedSetupEndsTheStartAndRejectsCalls) {
  start([](const AppHandle&) -> Result<void> { return fail("failed to init db"); });
  auto early = call("where");
  const auto outcome = run_setup();
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().message(), "failed to init db");
  // The waiting call gets a fixed text; the reason for the failure goes only to whoever started
  // the App.
  EXPECT_EQ(early.get().text, "the application failed to start");

  log::Capture capture;
  // A hook that throws ends like one that returns an error, with "setup panicked: " put before the
  // message, and is logged as a panic as well.
  start([](const AppHandle&) -> Result<void> { throw std::runtime_error("failed to get app data dir"); });
  EXPECT_EQ(run_setup().error().message(), "setup panicked: failed to get app data dir");
  EXPECT_TRUE(capture.contains("panic at setup: failed to get app data dir"));
}

// What setup leaves for later runs on the main thread behind the calls that waited for setup, so it
// holds up none of their answers; once setup has run it runs at once, and never after a failed setup.
TEST_F(AppTest, WorkLeftBySetupRunsBehindTheCallsThatWaitedForIt) {
  std::vector<std::string> order;  // written on the main thread
  // Declared before start so that the hook can refer to it, and filled in before run_setup. The
  // hook copies it when it runs; were the call delivered after setup, the copy would be an empty
  // future that cannot be waited on.
  std::shared_future<Answer> early;
  start([&order, &early](const AppHandle& app) -> Result<void> {
    app.manage<Counter>(1);
    app.after_setup([&order, waited = early](const AppHandle& running) {
      // A zero timeout only asks whether the answer is there. Blocking here would hold up the main
      // thread itself.
      const bool answered = waited.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
      order.push_back(
          fmt::format("main thread: {}, the waiting call answered: {}", running.on_main_thread(), answered));
    });
    return {};
  });
  early = call("where").share();
  ASSERT_TRUE(run_setup());
  EXPECT_EQ(early.get().text, R"({"counter":true,"main":true})");
  call("where").get();  // queued behind whatever setup left
  // The answer just received orders the main thread's write before this read, so the vector needs
  // no lock.
  EXPECT_EQ(order, std::vector<std::string>{"main thread: true, the waiting call answered: true"});

  std::promise<bool> ran;
  app_->handle().after_setup([&ran](const AppHandle& running) { ran.set_value(running.on_main_thread()); });
  EXPECT_TRUE(ran.get_future().get());

  bool ran_after_failure = false;
  // Work is left in both ways, inside the hook that then fails and later through the handle, and
  // neither may set the flag.
  start([&ran_after_failure](const AppHandle& app) -> Result<void> {
    app.after_setup([&ran_after_failure](const AppHandle&) { ran_after_failure = true; });
    return fail("failed to init db");
  });
  ASSERT_FALSE(run_setup());
  app_->handle().after_setup([&ran_after_failure](const AppHandle&) { ran_after_failure = true; });
  call("where").get();
  EXPECT_FALSE(ran_after_failure);
}

TEST_F(AppTest, ManagedStateKeepsTheFirstValueOfAType) {
  start();
  const AppHandle app = app_->handle();
  // Setup has not been run here, so the default hook has not registered its Counter and the store
  // starts empty.
  EXPECT_EQ(app.try_state<Counter>(), nullptr);
  EXPECT_TRUE(app.manage<Counter>(7));
  // The second manage reports false and its 8 is dropped; the 7 stays in place.
  EXPECT_FALSE(app.manage<Counter>(8));
  EXPECT_EQ(app.state<Counter>().value, 7);
  app.state<Counter>().value = 9;  // a borrowed reference to the one value
  EXPECT_EQ(app.try_state<Counter>()->value, 9);
}

TEST_F(AppTest, EventsGoToEveryListenerAsCompactJson) {
  start();
  const AppHandle app = app_->handle();
  std::vector<std::string> first, second;
  const ListenerId a = app.listen(
      [&](std::string_view e, std::string_view p) { first.push_back(fmt::format("{} {}", e, p)); });
  app.listen([&](std::string_view e, std::string_view p) { second.push_back(fmt::format("{} {}", e, p)); });

  ASSERT_TRUE(app.emit("db://changed", {{"source", "mcp"}}));
  app.unlisten(a);
  ASSERT_TRUE(app.emit("app://update-available", {{"version", "0.7.0"}, {"url", nullptr}}));
  // A name with a line break and an empty name are refused. The second listener is still
  // registered then, so its two entries also show that neither event got out.
  EXPECT_FALSE(app.emit("bad\nname", nullptr));
  EXPECT_FALSE(app.emit("", nullptr));

  // Read straight after emit with no waiting: listeners have to be called before emit returns. The
  // first one left after one event and so misses the second.
  EXPECT_EQ(first, std::vector<std::string>{R"(db://changed {"source":"mcp"})"});
  EXPECT_EQ(second, (std::vector<std::string>{R"(db://changed {"source":"mcp"})",
                                              R"(app://update-available {"url":null,"version":"0.7.0"})"}));
}

TEST_F(AppTest, PageLogRecordsReachTheProgramLog) {
  start();
  ASSERT_TRUE(run_setup());
  log::Capture capture(log::Filter::Info);
  // An answer of "null" is a success that carries no value. Level 3 is recorded as Info and 5 as
  // Error, so a higher number is more severe.
  EXPECT_EQ(call("shell:log.write", {{"level", 3}, {"message", "Application started"}}).get().text, "null");
  EXPECT_EQ(call("shell:log.write", {{"level", 5}, {"message", "Uncaught error: x"}}).get().text, "null");
  // The page logs texts built from errors, so data the page shows must not forge a record of its own.
  call("shell:log.write", {{"level", 4},
                           {"message",
                            "page says\n[2026-12-15][07:00:00][app][ERROR] FORGED\r\x1b[2J"
                            "\u0085\u2028\u2029"}})
      .get();
  call("shell:log.write", {{"level", 2}, {"message", "below the level"}}).get();
  for (const nlohmann::json& bad :
       {nlohmann::json{{"level", 0}, {"message", "m"}}, nlohmann::json{{"level", "info"}, {"message", "m"}},
        nlohmann::json{{"level", 3}}}) {
    EXPECT_EQ(call("shell:log.write", bad).get().kind, AnswerKind::rejected) << bad.dump();
  }
  const auto records = capture.records();
  // Levels 3, 5 and 4 give the three records; level 2 falls below the Info filter, and the three
  // malformed calls write nothing.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].target, "page");
  EXPECT_EQ(records[0].level, log::Level::Info);
  EXPECT_EQ(records[0].message, "Application started");
  EXPECT_EQ(records[1].level, log::Level::Error);
  // Control characters and Unicode line separators come out as visible escapes: the line feed
  // becomes a backslash and an n, so the whole text stays one line.
  EXPECT_EQ(records[2].message,
            "page says\\n[2026-12-15][07:00:00][app][ERROR] FORGED\\r\\u001b[2J\\u0085\\u2028\\u2029");
}

TEST_F(AppTest, ShellOperationsAreCheckedAgainstTheGrants) {
  start();
  ASSERT_TRUE(run_setup());
  for (const char* action : {"minimize", "toggle_maximize", "close", "start_dragging"}) {
    EXPECT_EQ(call(std::string("shell:window.") + action).get().text, "null") << action;
  }
  EXPECT_EQ(window_->actions, 4);
  // The two refusals differ: one operation is not allowed in the window with this label, the other
  // is not available at all.
  EXPECT_EQ(call("shell:window.set_size").get().text,
            "shell operation window.set_size is not allowed in window main");
  EXPECT_EQ(call("shell:fs.exists").get().text, "shell operation fs.exists is not available");
}

TEST(Invocation, AnswersExactlyOnce) {
  std::vector<Answer> answers;
  auto record = [&answers](Answer a) { answers.push_back(std::move(a)); };
  {
    // Each block ends the life of its Invocation, since destroying a pending one is what sends the
    // rejection. Here resolve has already answered, so the later reject is ignored.
    Invocation call("add", nlohmann::json::object(), "", record);
    EXPECT_TRUE(call.pending());
    call.resolve({{"id", 1}});
    call.reject("too late");
    EXPECT_FALSE(call.pending());
  }
  {
    Invocation call("get_asset", nlohmann::json::object(), "", record);
    Invocation taken = std::move(call);  // the moved-from husk answers nothing
    EXPECT_FALSE(call.pending());
  }
  {
    Invocation call("bad_text", nlohmann::json::object(), "", record);
    // The lone byte FF is replaced by U+FFFD, which is EF BF BD in UTF-8, inside the quotes of a
    // JSON string.
    call.resolve(std::string("\xFF"));  // invalid UTF-8 never throws out of an answer
  }
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0].text, R"({"id":1})");
  EXPECT_EQ(answers[1].kind, AnswerKind::rejected);
  EXPECT_EQ(answers[1].text, "command get_asset ended without an answer");
  EXPECT_EQ(answers[2].text, "\"\xEF\xBF\xBD\"");
}

// Once a reader has taken the call's text, the arguments are no longer read from it: a value read before
// stays, and a first read after is a fault of the command's readers.
TEST(Invocation, TheArgumentsAreNotReadFromATakenText) {
  const std::string text = R"({"a":1})";
  const auto value = nlohmann::json{{"a", 1}};
  Invocation read_first("c", CheckedArgs{}, text, nullptr);
  EXPECT_EQ(read_first.args(), value);
  EXPECT_EQ(read_first.take_args_text(), text);
  // The first read keeps the parsed value, so it still answers after the text has been moved out.
  EXPECT_EQ(read_first.args(), value);

  // In this style the death test runs the test binary afresh for its child instead of going on
  // from a bare fork, which matters in a process that has started threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Invocation taken("c", CheckedArgs{}, text, nullptr);
  EXPECT_EQ(taken.take_args_text(), text);
  // Death is expected only in debug builds; with NDEBUG the statement is merely executed.
  EXPECT_DEBUG_DEATH(taken.args(), "read after their text was taken");
}

}  // namespace
}  // namespace zantel_lib::platform::shell
