/*
 * Runs shell operations end to end, from an invocation to its answer, against a real App on a
 * DedicatedMainThread and real files in a temporary directory. The fixture gives the App a
 * FileScope on the home folder and waits until it has started; call() then delivers one operation
 * and blocks until the answer arrives. ScriptedWindow plays the user and the desktop: a test sets
 * the path its dialogs pick, and afterwards reads which dialog was requested and which addresses
 * were opened. A path picked through a dialog widens the scope for later calls in the same test.
 */
#include "platform/shell/core/shell_operations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>

#include "platform/shell/core/dedicated_main_thread.h"
#include "platform/shell/core/grants.h"
#include "support/temp_dir.h"

namespace zantel_lib::platform::shell {
namespace {

namespace fs = std::filesystem;

// A window whose dialogs "pick" a preset path and whose opener records what it was asked to open.
class ScriptedWindow final : public Window {
 public:
  std::string_view label() const override { return "main"; }
  void minimize() override {}
  void toggle_maximize() override {}
  void close() override {}
  void start_dragging() override {}
  Result<void> set_decorations(bool) override { return {}; }
  // Calls done before returning, so a dialog operation needs no second thread to finish it. The
  // request is kept so a test can see what the page's arguments became.
  void choose_file(FileDialogRequest request, FileDialogDone done) override {
    last_request = std::move(request);
    done(picked);
  }
  Result<void> open_url(std::string_view url) override {
    opened.emplace_back(url);
    return {};
  }

  // Stays set for later dialogs until a test changes it; empty stands for a dialog the user
  // cancelled.
  std::optional<fs::path> picked;
  FileDialogRequest last_request;
  std::vector<std::string> opened;
};

class ShellOperationsTest : public ::testing::Test {
 protected:
  // The scope has to be managed before the first file operation looks for it, and waiting on
  // started keeps a test body from delivering calls before the start callback has run.
  ShellOperationsTest() {
    fs::create_directories(home_ / "deeper");
    fs::create_directories(outside_);
    app_ = std::make_unique<App>(AppConfig{}, main_thread_, window_);
    app_->handle().manage<FileScope>(home_);
    std::promise<void> started;
    app_->start([&started](Result<void>) { started.set_value(); });
    started.get_future().get();
  }
  // A destructor body runs before the members are destroyed, so the thread is told to stop while
  // app_, window_ and the folders still exist.
  ~ShellOperationsTest() override { main_thread_->stop(); }

  // Takes the name without its "shell:" prefix and turns the callback into a plain return value.
  // The promise is shared because it cannot be copied, and because the callback may outlive this
  // frame. An operation that never answers would hang the test at get().
  Answer call(std::string operation, nlohmann::json args = nlohmann::json::object()) {
    auto answer = std::make_shared<std::promise<Answer>>();
    auto future = answer->get_future();
    app_->handle().deliver(Invocation("shell:" + operation, std::move(args), "",
                                      [answer](Answer a) { answer->set_value(std::move(a)); }));
    return future.get();
  }

  // Members are built from top to bottom and destroyed in reverse: the folders take their paths
  // from root_, and app_ goes first, before the window and thread it was given.
  zantel_test::TempDir root_;
  fs::path home_ = root_.path() / "home";
  fs::path outside_ = root_.path() / "outside";
  std::shared_ptr<DedicatedMainThread> main_thread_ = std::make_shared<DedicatedMainThread>();
  std::shared_ptr<ScriptedWindow> window_ = std::make_shared<ScriptedWindow>();
  std::unique_ptr<App> app_;
};

TEST_F(ShellOperationsTest, TextFilesAreReadAndWrittenOnlyWithinTheScope) {
  struct Case {
    fs::path path;
    bool allowed;
  };
  const Case cases[] = {
      {home_ / "backup.json", true},
      {home_ / "deeper" / "backup.json", false},        // below the home folder's own entries
      {home_ / "deeper" / ".." / "backup.json", true},  // resolves into the home folder
      {home_ / ".." / "elsewhere.json", false},         // climbs out of it
      {outside_ / "backup.json", false},
      {"backup.json", false},  // relative
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    const Answer written =
        call("fs.write_text_file", {{"path", c.path.string()}, {"contents", "{\"v\": 1}"}});
    const Answer read = call("fs.read_text_file", {{"path", c.path.string()}});
    if (c.allowed) {
      EXPECT_EQ(written.kind, AnswerKind::resolved) << written.text;
      // A resolved answer carries JSON, so the eight characters {"v": 1} come back as a quoted
      // string with the inner quotes escaped.
      EXPECT_EQ(read.text, R"("{\"v\": 1}")");
    } else {
      EXPECT_EQ(written.kind, AnswerKind::rejected);
      EXPECT_EQ(read.kind, AnswerKind::rejected);
      EXPECT_TRUE(written.text.starts_with("path ")) << written.text;
      EXPECT_TRUE(written.text.ends_with(" is outside the allowed file scope")) << written.text;
    }
  }
  // Looks at the disk and not at the answer: a refused write must not have created the file
  // either.
  EXPECT_FALSE(fs::exists(outside_ / "backup.json"));

  // A folder where a file was expected is an answer, not an exception that ends the call.
  fs::create_directory(home_ / "folder.json");
  // The folder is a direct entry of home, so the scope lets it through and the failure comes from
  // the read itself, with the system's own wording for it.
  const Answer folder = call("fs.read_text_file", {{"path", (home_ / "folder.json").string()}});
  EXPECT_EQ(folder.kind, AnswerKind::rejected);
  EXPECT_EQ(folder.text, "cannot read " + (home_ / "folder.json").string() + ": Is a directory");
}

TEST_F(ShellOperationsTest, AWriteNeverFollowsALinkPlantedInTheFolder) {
  // Links planted at the target and at names a write could take for its temporary file.
  const fs::path victim = outside_ / "victim";
  std::ofstream(victim) << "untouched";
  for (const char* name : {"backup.json.partial", "backup.json.tmp", "linked.json"})
    fs::create_symlink(victim, home_ / name);
  // Its target lies inside the home folder, so the scope has no objection to where it leads. The
  // refusal below therefore has its own message, "is a symbolic link", and not the one about the
  // scope.
  fs::create_symlink(home_ / "backup.json", home_ / "inside-link.json");

  EXPECT_EQ(
      call("fs.write_text_file", {{"path", (home_ / "backup.json").string()}, {"contents", "new"}}).kind,
      AnswerKind::resolved);
  EXPECT_EQ(zantel_test::read_file(home_ / "backup.json"), "new");
  EXPECT_FALSE(fs::is_symlink(home_ / "backup.json"));
  // Compares the whole permission set, so a bit for the group or for others would fail as much as
  // a missing owner bit.
  EXPECT_EQ(fs::status(home_ / "backup.json").permissions(), fs::perms::owner_read | fs::perms::owner_write);

  const Answer outside =
      call("fs.write_text_file", {{"path", (home_ / "linked.json").string()}, {"contents", "x"}});
  EXPECT_EQ(outside.kind, AnswerKind::rejected);
  const Answer inside =
      call("fs.write_text_file", {{"path", (home_ / "inside-link.json").string()}, {"contents", "x"}});
  EXPECT_EQ(inside.text, "path " + (home_ / "inside-link.json").string() + " is a symbolic link");
  EXPECT_EQ(zantel_test::read_file(victim), "untouched");
  // Still "new" and not "x": the refused write through inside-link.json did not reach its target.
  EXPECT_EQ(zantel_test::read_file(home_ / "backup.json"), "new");
  // No temporary file may be left behind. The planted "backup.json.tmp" does not trip this check,
  // because it lacks the dash that the prefix ends in.
  for (const auto& entry : fs::directory_iterator(home_))
    EXPECT_FALSE(entry.path().filename().string().starts_with("backup.json.tmp-")) << entry.path();
}

TEST_F(ShellOperationsTest, APathPickedInADialogIsAdmittedAndNothingElse) {
  const fs::path picked = outside_ / "zantel_backup.json";
  window_->picked = picked;
  // The nested braces build a JSON list with one filter object, whose extensions are again a list
  // of one; the checks below expect both to arrive in the window's request.
  const Answer chosen = call("dialog.save", {{"default_path", "zantel_backup.json"},
                                             {"filters", {{{"name", "JSON"}, {"extensions", {"json"}}}}}});
  EXPECT_EQ(chosen.text, nlohmann::json(picked.string()).dump());
  EXPECT_EQ(window_->last_request.kind, FileDialogRequest::Kind::save);
  ASSERT_EQ(window_->last_request.filters.size(), 1u);
  EXPECT_EQ(window_->last_request.filters[0].extensions, std::vector<std::string>{"json"});

  EXPECT_EQ(call("fs.write_text_file", {{"path", picked.string()}, {"contents", "saved"}}).kind,
            AnswerKind::resolved);
  EXPECT_EQ(zantel_test::read_file(picked), "saved");
  EXPECT_EQ(call("fs.read_text_file", {{"path", picked.string()}}).text, R"("saved")");
  // The dialog admits the one file, not its folder.
  EXPECT_EQ(
      call("fs.write_text_file", {{"path", (outside_ / "other.json").string()}, {"contents", "x"}}).kind,
      AnswerKind::rejected);

  window_->picked.reset();  // cancelled
  // Cancelling is a normal outcome, answered with a JSON null and not with an error text.
  EXPECT_EQ(call("dialog.open").text, "null");
  EXPECT_EQ(call("dialog.open", {{"filters", "json"}}).text, "dialog filters must be a list");
}

TEST_F(ShellOperationsTest, TheOtherOperationsOfThePage) {
  // For a resolved answer text is JSON, so a string keeps its quotes and an operation without a
  // result gives null; for a rejected one it is the bare message.
  struct Case {
    std::string operation;
    nlohmann::json args;
    AnswerKind kind;
    std::string text;
  };
  const Case cases[] = {
      {"app.version", {}, AnswerKind::resolved, R"("0.6.0")"},
      {"opener.open_url", {{"url", "https://example.org/help"}}, AnswerKind::resolved, "null"},
      {"opener.open_url", {{"url", "mailto:me@example.org"}}, AnswerKind::resolved, "null"},
      {"opener.open_url",
       {{"url", "file:///etc/passwd"}},
       AnswerKind::rejected,
       "the opener does not open file:///etc/passwd"},
      {"opener.open_url", {}, AnswerKind::rejected, "shell operation opener.open_url needs a url text"},
      {"biometric.status",
       {},
       AnswerKind::rejected,
       "Biometric authentication is not available on this system"},
      {"biometric.authenticate",
       {{"reason", "unlock"}},
       AnswerKind::rejected,
       "Biometric authentication is not available on this system"},
      {"fs.read_text_file", {}, AnswerKind::rejected, "shell operation fs.read_text_file needs a path text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation + " " + c.args.dump());
    // A case written with {} holds a JSON null, which is replaced by an empty object so that the
    // operation sees arguments with a missing key and not a missing argument object.
    const Answer answer = call(c.operation, c.args.is_null() ? nlohmann::json::object() : c.args);
    EXPECT_EQ(answer.kind, c.kind);
    EXPECT_EQ(answer.text, c.text);
  }
  // Exact list and order: the refused file address and the call without a url never reached the
  // window.
  EXPECT_EQ(window_->opened, (std::vector<std::string>{"https://example.org/help", "mailto:me@example.org"}));
}

TEST(DetachedWindow, HasNoDialogsAndNoOpener) {
  DetachedWindow window("main");
  // Two layers to tell apart: the outer optional shows that the callback ran before choose_file
  // returned, the Result inside it that the dialog failed. A cancelled dialog would be a
  // successful Result holding no path.
  std::optional<Result<std::optional<fs::path>>> outcome;
  window.choose_file({}, [&outcome](auto chosen) { outcome = std::move(chosen); });
  ASSERT_TRUE(outcome.has_value());
  EXPECT_FALSE(outcome->has_value());
  EXPECT_FALSE(window.open_url("https://example.org/").has_value());
}

}  // namespace
}  // namespace zantel_lib::platform::shell
