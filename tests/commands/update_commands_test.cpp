#include "commands/update_commands.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/log/log_capture.h"
#include "platform/shell/core/dedicated_main_thread.h"
#include "service/scoped_env.h"
#include "support/loopback_http_server.h"

namespace zantel_lib::commands::update_commands {
namespace {

using zantel_test::LoopbackHttpServer;
using zantel_test::reply;
using zantel_test::ScopedEnv;

TEST(UpdateCommands, TheCommandAnswersTheManifestNullOrTheUnreachableText) {
  struct Case {
    zantel_test::HttpReply reply;
    Outcome expected;
  };
  const Case cases[] = {
      {reply(200, R"({"url":"https://zantel.example/d","version":"0.7.0","notes":"x"})"),
       Outcome(R"({"version":"0.7.0","url":"https://zantel.example/d"})")},
      {reply(200, R"({"version":"0.6.0","url":"https://zantel.example/d"})"), Outcome("null")},
      {reply(200, R"(["0.7.0","https://zantel.example/d"])"),
       Outcome(std::unexpected("latest_manifest_unreachable"))},
      {reply(500, "{}"), Outcome(std::unexpected("latest_manifest_unreachable"))},
  };
  for (const Case& c : cases) {
    LoopbackHttpServer server(c.reply);
    const ScopedEnv manifest("ZANTEL_UPDATE_MANIFEST_URL", server.url("/download/latest.json"));
    EXPECT_EQ(check_for_updates(), c.expected) << c.reply.body;
  }
}

TEST(UpdateCommands, TheStartUpCheckAnnouncesOnlyANewerVersion) {
  auto main_thread = std::make_shared<platform::shell::DedicatedMainThread>();
  platform::shell::App app(platform::shell::AppConfig{}, main_thread,
                           std::make_shared<platform::shell::DetachedWindow>("main"));
  std::vector<std::string> events;
  app.handle().listen(
      [&](std::string_view e, std::string_view p) { events.push_back(fmt::format("{} {}", e, p)); });

  for (const char* version : {"0.6.0", "0.5.9"}) {
    LoopbackHttpServer server(reply(200, fmt::format(R"({{"version":"{}","url":"u"}})", version)));
    const ScopedEnv manifest("ZANTEL_UPDATE_MANIFEST_URL", server.url("/download/latest.json"));
    startup_update_check(app.handle());
  }
  EXPECT_TRUE(events.empty());

  platform::log::Capture log;
  LoopbackHttpServer server(reply(200, R"({"version":"v0.7.0","url":"https://zantel.example/d"})"));
  const ScopedEnv manifest("ZANTEL_UPDATE_MANIFEST_URL", server.url("/download/latest.json"));
  startup_update_check(app.handle());
  EXPECT_EQ(events, std::vector<std::string>{
                        R"(app://update-available {"url":"https://zantel.example/d","version":"v0.7.0"})"});
  EXPECT_TRUE(log.contains("update available: v0.7.0 (current 0.6.0)"));
  main_thread->stop();
}

}  // namespace
}  // namespace zantel_lib::commands::update_commands
