#include "service/change_events.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/log/log_capture.h"
#include "platform/shell/core/dedicated_main_thread.h"

namespace zantel_lib::service::change_events {
namespace {

struct AppFixture {
  ~AppFixture() { main_thread->stop(); }
  std::shared_ptr<platform::shell::DedicatedMainThread> main_thread =
      std::make_shared<platform::shell::DedicatedMainThread>();
  platform::shell::App app{platform::shell::AppConfig{}, main_thread,
                           std::make_shared<platform::shell::DetachedWindow>("main")};
};

TEST(ChangeEvents, SendsTheSourceUnchangedToEveryListener) {
  AppFixture fixture;
  std::vector<std::string> first, second;
  fixture.app.handle().listen(
      [&](std::string_view e, std::string_view p) { first.push_back(fmt::format("{} {}", e, p)); });
  fixture.app.handle().listen(
      [&](std::string_view e, std::string_view p) { second.push_back(fmt::format("{} {}", e, p)); });
  for (const char* source : {"ui", "sync", "mcp"}) emit_db_changed(fixture.app.handle(), source);
  const std::vector<std::string> expected{R"(db://changed {"source":"ui"})",
                                          R"(db://changed {"source":"sync"})",
                                          R"(db://changed {"source":"mcp"})"};
  EXPECT_EQ(first, expected);
  EXPECT_EQ(second, expected);
}

TEST(ChangeEvents, AFailedEmitIsOneWarningAndNothingElse) {
  AppFixture fixture;
  fixture.app.handle().listen(
      [](std::string_view, std::string_view) { throw std::runtime_error("window closing"); });
  platform::log::Capture log;
  emit_db_changed(fixture.app.handle(), "ui");
  const auto records = log.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, platform::log::Level::Warn);
  EXPECT_EQ(records[0].target, "zantel_lib::service::change_events");
  EXPECT_TRUE(records[0].message.starts_with("Failed to emit db://changed event: ")) << records[0].message;
}

}  // namespace
}  // namespace zantel_lib::service::change_events
