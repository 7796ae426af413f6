#include "commands/webdav_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "commands/command_fixture.h"
#include "platform/log/log_capture.h"
#include "platform/secret/credential_store.h"
#include "support/isolated_run.h"
#include "support/loopback_http_server.h"

namespace zantel_lib::commands::webdav_commands {
namespace {

namespace fs = std::filesystem;
using model::AppSettings;
using model::WebDavSettings;
using namespace platform::secret::test_support;
using service::settings_service::SettingsService;
using zantel_test::HttpReply;
using zantel_test::HttpRequest;
using zantel_test::LoopbackHttpServer;

constexpr char kUser[] = "sync-user-alice";
constexpr char kPassword[] = "Secret-Pw-8811";
constexpr char kSyncChange[] = R"(db://changed {"source":"sync"})";

// A WebDAV collection in memory: PUT keeps the body, GET gives it back (404 before any PUT).
class MemoryDav {
 public:
  MemoryDav()
      : server_([this](const HttpRequest& request) -> HttpReply {
          const std::lock_guard lock(mutex_);
          if (request.method == "PUT") {
            stored_ = request.body;
            return zantel_test::reply(201, "");
          }
          if (!stored_) return zantel_test::reply(404, "", "text/plain");
          return zantel_test::reply(200, *stored_, "application/octet-stream");
        }) {}
  LoopbackHttpServer& server() { return server_; }

 private:
  std::mutex mutex_;
  std::optional<std::string> stored_;
  LoopbackHttpServer server_;
};

class WebDavCommands : public zantel_test::CommandTest {
 protected:
  AppState& state() { return app().state<AppState>(); }
  static fs::path settings_path() { return fs::path(std::getenv("HOME")) / "settings.json"; }
};

TEST_F(WebDavCommands, TheStoredPasswordGoesOutAndOnlyAPullTellsThePage) {
  if (!in_isolated_child()) {
    const IsolatedRun run(Session::private_keyring);
    ASSERT_TRUE(run.succeeded());
    return;
  }
  platform::secret::set_answer_bound(std::chrono::minutes(1));  // an answer, even on a loaded machine
  MemoryDav dav;
  const SettingsService settings(settings_path());
  ASSERT_TRUE(
      settings.save(AppSettings{WebDavSettings{dav.server().url("/dav/"), kUser, kPassword}, {}, {}, {}}));
  add_institution("Pushed");
  const platform::log::Capture log(platform::log::Filter::Trace);

  EXPECT_EQ(webdav_sync_pull(app(), state(), settings),
            Outcome(std::unexpected("zantel.db not found on WebDAV server.")));
  EXPECT_EQ(webdav_sync_push(state(), settings), Outcome("null"));
  EXPECT_TRUE(events().empty()) << "neither a failed pull nor a push tells the page";
  add_institution("Local only");
  // The answer says where the database the pull replaced is kept.
  const fs::path kept = state().db_path.parent_path() / "zantel.db.before-pull-";
  const auto pulled = webdav_sync_pull(app(), state(), settings);
  ASSERT_TRUE(pulled) << pulled.error();
  EXPECT_TRUE(
      pulled->starts_with(R"("Pulled remote data from WebDAV successfully. The database it replaced is )"
                          R"(kept as a copy: )" +
                          kept.string()))
      << *pulled;
  EXPECT_EQ(events(), std::vector<std::string>{kSyncChange});

  const auto requests = dav.server().requests();
  ASSERT_EQ(requests.size(), 5u);  // GET, then HEAD, PUT and HEAD, then GET
  for (const auto& request : requests) {
    EXPECT_EQ(request.target, "/dav/zantel.db");
    // sync-user-alice:Secret-Pw-8811
    EXPECT_EQ(request.header("authorization"), "Basic c3luYy11c2VyLWFsaWNlOlNlY3JldC1Qdy04ODEx");
  }
  auto db = connection();
  auto names = infra::repo::asset_repo::get_institutions(db);
  ASSERT_TRUE(names);
  ASSERT_EQ(names->size(), 1u);
  EXPECT_EQ(names->front().name, "Pushed");

  EXPECT_TRUE(log.contains("cmd=webdav_sync_push ok=true"));
  EXPECT_TRUE(log.contains("cmd=webdav_sync_pull ok=false"));
  const std::string port = std::to_string(dav.server().port());
  for (const auto& record : log.records()) {
    for (std::string_view secret : {std::string_view(kUser), std::string_view(kPassword),
                                    std::string_view("127.0.0.1"), std::string_view(port)})
      EXPECT_EQ(record.message.find(secret), std::string::npos) << record.target << ": " << record.message;
  }
}

TEST_F(WebDavCommands, RefusalsComeBeforeAnyTransfer) {
  const zantel_test::TempDir none;
  const SettingsService unreadable(none.path() / "folder.json");  // exists, but is no file
  std::filesystem::create_directory(unreadable.path());
  const SettingsService absent(none.path() / "settings.json");
  const SettingsService without_account(none.path() / "without.json");
  std::ofstream(without_account.path()) << R"({"app_lock_enabled": false})";
  const SettingsService broken(none.path() / "broken.json");
  std::ofstream(broken.path()) << R"({"webdav": )";

  struct Case {
    bool sandbox;
    const SettingsService* settings;
    std::string expected;
  };
  const Case cases[] = {
      {true, &unreadable, std::string(kSandboxRefusal)},
      {true, &absent, std::string(kSandboxRefusal)},
      {false, &unreadable, "Failed to read settings file"},
      {false, &absent, "WebDAV settings not configured"},
      {false, &without_account, "WebDAV settings not configured"},
      {false, &broken, "WebDAV settings not configured"},
  };
  const platform::log::Capture log(platform::log::Filter::Debug);
  for (const Case& c : cases) {
    *service::async_guard::timed_lock(state().current_db_path) =
        c.sandbox ? state().sandbox_db_path : state().db_path;
    EXPECT_EQ(webdav_sync_push(state(), *c.settings), Outcome(std::unexpected(c.expected))) << c.expected;
    EXPECT_EQ(webdav_sync_pull(app(), state(), *c.settings), Outcome(std::unexpected(c.expected)))
        << c.expected;
    EXPECT_TRUE(log.contains("cmd=webdav_sync_pull ok=false elapsed_ms=")) << c.expected;
    EXPECT_TRUE(log.contains("err=" + c.expected)) << c.expected;
  }
  EXPECT_TRUE(events().empty());
}

}  // namespace
}  // namespace zantel_lib::commands::webdav_commands
